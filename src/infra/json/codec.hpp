#pragma once
// The project's one JSON codec. A record is described once with Boost.Describe
// and the codec derives reading and writing from that description.
//
// A plain record needs nothing beyond the describe line:
//
//     struct Project {
//         std::string id;
//         std::string user_id;
//     };
//     BOOST_DESCRIBE_STRUCT(Project, (), (id, user_id))
//
// Per-record options are a constexpr function found by argument-dependent
// lookup, declared in the record's namespace:
//
//     constexpr auto json_record(std::type_identity<TreeNode>) {
//         return json::record({.casing = json::Casing::Camel, .skip_absent = true},
//                             json::field("type_", "type"),
//                             json::field("parent_id", json::Flag::Optional),
//                             json::field("sort_order", json::Flag::Default));
//     }
//
// Enumerations are written as strings, named by their enumerators (declared in
// UpperCamelCase) under a rename rule, or by explicit names:
//
//     enum class ComfyQuality { Draft, Final };
//     BOOST_DESCRIBE_ENUM(ComfyQuality, Draft, Final)
//     constexpr auto json_enum(std::type_identity<ComfyQuality>) {
//         return json::enumeration(json::Rename::Lower);
//     }
//
// A tagged union is a type derived from (or equal to) a std::variant of
// described records; an alternative without members is a unit variant. The
// variant names are the alternatives' record names under the union's rule:
//
//     struct Downloading { std::uint8_t pct; };
//     BOOST_DESCRIBE_STRUCT(Downloading, (), (pct))
//     struct Done {};
//     BOOST_DESCRIBE_STRUCT(Done, (), ())
//     struct DownloadStatus : std::variant<Downloading, Done> { using variant::variant; };
//     constexpr auto json_union(std::type_identity<DownloadStatus>) {
//         return json::internal_tag("status", json::Rename::Snake);
//     }
//
// Supported member types: bool, every integer width, float, double,
// std::string, std::optional, std::vector, std::map<std::string, T>,
// nlohmann::json (passed through), described records, enumerations and unions.
//
// Reading: a missing std::optional member reads as nullopt; a missing Optional
// member takes its empty value and a missing Default member its initializer's
// value; any other missing member fails with "missing field `x`". Unknown keys
// are ignored, repeated keys refused. A record also reads from an array of its
// members in declaration order.
// Writing: members in declaration order; an empty std::optional is null unless
// the member is SkipIfAbsent (or Optional in a skip_absent record).
//
// Every function here may be called from any thread. Failures come back as
// JsonError, which converts to AppError (SerializationError).

#include <array>
#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "infra/json/buffered.hpp"
#include "infra/json/failure.hpp"
#include "infra/json/naming.hpp"
#include "infra/json/options.hpp"
#include "infra/json/reader.hpp"
#include "infra/json/writer.hpp"
#include "infra/json_error.hpp"

namespace tolvane::json {

template <class T>
struct Codec;
class SpentText;

// ---- public API -------------------------------------------------------------

// Reads T from JSON text. Errors carry the line and column (1-based) where the
// reader noticed them, e.g. "missing field `x` at line 1 column 2".
template <class T>
std::expected<T, JsonError> from_text(std::string_view text);

// Reads T from an already parsed value. Errors carry no position.
template <class T>
std::expected<T, JsonError> from_value(const nlohmann::json& value);

// Compact text, members in declaration order.
template <class T>
std::string to_text(const T& value);

// Two-space indented text with `"key": value` and no final line break.
template <class T>
std::string to_pretty_text(const T& value);

// (J only defers the need for nlohmann's full header to the caller.)
template <class T, class J = nlohmann::json>
J to_value(const T& value);

// Any JSON value; objects with a repeated key are refused ("duplicate field `x`").
std::expected<nlohmann::json, JsonError> parse(std::string_view text);

// The error parse(text) fails with, or nullopt where it gives a value. No
// value is built: it holds only the keys of the objects open at a time and
// one scalar, where parse's value takes some ten times the text.
std::optional<JsonError> parse_error(std::string_view text);

// Whether `text` is one JSON value as any JSON reader takes it, a repeated
// key included (the last one counts there). Nothing is built or copied, not
// even a string's text.
bool is_json(std::string_view text);

// Generic values: compact, object keys in ascending byte order.
std::string write_compact(const nlohmann::json& value);
std::string write_pretty(const nlohmann::json& value);

// Appends `text` as a JSON string literal, quotes included, exactly as the
// writers above write it (each invalid UTF-8 sequence as U+FFFD): for code
// that writes large JSON texts piece by piece instead of building a value.
void append_string_literal(std::string& out, std::string_view text);

// ---- description, for the codec and for walkers such as a type registry -----

// One member of a record as the codec sees it.
template <class T, class M>
struct FieldInfo {
    using type = M;
    std::string_view key;     // the wire name
    std::string_view member;  // the C++ member name
    Flag flags;               // with the record's skip_absent applied
    M T::*pointer;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class... A>
std::variant<A...>* variant_base(std::variant<A...>*);

template <class T>
using VariantOf = std::remove_pointer_t<decltype(variant_base(static_cast<T*>(nullptr)))>;

template <class T>
concept HasRecordHook = requires {
    json_record(std::type_identity<T>{});
};
template <class T>
concept HasEnumHook = requires {
    json_enum(std::type_identity<T>{});
};
template <class T>
concept TaggedUnion = requires {
    json_union(std::type_identity<T>{});
    typename VariantOf<T>;
};
template <class T>
concept DescribedEnum = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;
template <class T>
concept DescribedRecord =
    std::is_class_v<T> && boost::describe::has_describe_members<T>::value && !TaggedUnion<T>;

template <class T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
template <class T>
inline constexpr std::size_t MEMBER_COUNT = boost::mp11::mp_size<Members<T>>::value;

template <class T>
consteval auto record_description() {
    if constexpr (HasRecordHook<T>) {
        return json_record(std::type_identity<T>{});
    } else {
        return RecordDescription<0>{};
    }
}

// Each member's rule, checked against the declared members.
template <class T>
consteval std::array<FieldRule, MEMBER_COUNT<T>> field_rules() {
    constexpr auto DESCRIBED = record_description<T>();
    std::array<FieldRule, MEMBER_COUNT<T>> rules{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto d) { rules[i++].member = d.name; });
    for (const FieldRule& rule : DESCRIBED.fields) {
        bool found = false;
        for (FieldRule& r : rules) {
            if (r.member == rule.member) {
                r.wire_name = rule.wire_name;
                r.flags = rule.flags;
                found = true;
            }
        }
        if (!found) throw "json_record names a member the record does not describe";
    }
    if (DESCRIBED.options.skip_absent) {
        for (FieldRule& r : rules) {
            if (has(r.flags, Flag::Optional)) r.flags = r.flags | Flag::SkipIfAbsent;
        }
    }
    return rules;
}

template <class T>
inline constexpr std::array<FieldRule, MEMBER_COUNT<T>> RULES_OF = field_rules<T>();

template <class T>
constexpr std::string_view record_name() {
    constexpr auto DESCRIBED = record_description<T>();
    if constexpr (DESCRIBED.options.name.empty()) {
        return type_name<T>();
    } else {
        return DESCRIBED.options.name;
    }
}

template <class T>
const std::array<std::string, MEMBER_COUNT<T>>& record_keys() {
    static const auto keys = [] {
        constexpr auto DESCRIBED = record_description<T>();
        std::array<std::string, MEMBER_COUNT<T>> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const FieldRule& rule = RULES_OF<T>[i];
            if (!rule.wire_name.empty()) {
                out[i] = rule.wire_name;
            } else if (DESCRIBED.options.casing == Casing::Camel) {
                out[i] = camel_case_key(rule.member);
            } else {
                out[i] = rule.member;
            }
        }
        return out;
    }();
    return keys;
}

template <class T>
const std::string& record_expected() {
    static const std::string text = "struct " + std::string(record_name<T>());
    return text;
}

template <class M>
bool is_absent(const M& value) {
    if constexpr (IsOptional<M>::value) {
        return !value.has_value();
    } else {
        return false;
    }
}

template <class T, class F>
void for_each_member(F&& f) {
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto d) { f(i++, d); });
}

template <class T, class F>
void with_member(std::size_t index, F&& f) {
    if constexpr (MEMBER_COUNT < T >> 0) {
        boost::mp11::mp_with_index<MEMBER_COUNT<T>>(
            index, [&](auto i) { f(boost::mp11::mp_at_c<Members<T>, decltype(i)::value>{}); });
    }
}

template <class Pointer>
struct PointerTraits;
template <class C, class M>
struct PointerTraits<M C::*> {
    using type = M;
};

template <class D>
using MemberOf = typename PointerTraits<std::remove_cv_t<decltype(D::pointer)>>::type;

template <class T>
class RecordVisitor final : public Visitor {
public:
    RecordVisitor(T& out, std::string_view expected) : m_out(out), m_expected(expected) {}

    void visit_map(MapAccess& map) override {
        std::array<bool, MEMBER_COUNT<T>> seen{};
        const auto& keys = record_keys<T>();
        std::string key;
        while (map.next_key(key)) {
            std::size_t index = keys.size();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] == key) {
                    index = i;
                    break;
                }
            }
            if (index == keys.size()) {
                map.skip_value();
                continue;
            }
            if (seen[index]) fail(duplicate_field(keys[index]));
            seen[index] = true;
            read_member(index, map.value());
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i]) take_missing(i);
        }
    }

    void visit_seq(SeqAccess& seq) override {
        for (std::size_t i = 0; i < MEMBER_COUNT<T>; ++i) {
            Reader* element = seq.next();
            if (element != nullptr) {
                read_member(i, *element);
            } else if (has(RULES_OF<T>[i].flags, Flag::Optional) ||
                       has(RULES_OF<T>[i].flags, Flag::Default)) {
                take_missing(i);
            } else {
                // "with 1 element", "with 2 elements": the reader's own wording.
                fail(invalid_length(i, std::string(m_expected) + " with " +
                                           std::to_string(MEMBER_COUNT<T>) +
                                           (MEMBER_COUNT<T> == 1 ? " element" : " elements")));
            }
        }
    }

private:
    void read_member(std::size_t index, Reader& reader) {
        with_member<T>(
            index, [&](auto d) { m_out.*d.pointer = Codec<MemberOf<decltype(d)>>::read(reader); });
    }

    void take_missing(std::size_t index) {
        with_member<T>(index, [&](auto d) {
            using M = MemberOf<decltype(d)>;
            Flag flags = RULES_OF<T>[index].flags;
            if (has(flags, Flag::Default)) return;  // keeps the initializer's value
            if (has(flags, Flag::Optional)) {
                m_out.*d.pointer = M{};
            } else if constexpr (IsOptional<M>::value) {
                m_out.*d.pointer = std::nullopt;
            } else {
                fail(missing_field(record_keys<T>()[index]));
            }
        });
    }

    T& m_out;
    std::string_view m_expected;
};

template <class T>
struct EnumTable {
    std::vector<T> values;
    std::vector<std::string> names;
    std::vector<std::string_view> views;
};

template <class T>
const EnumTable<T>& enum_table() {
    static const EnumTable<T> table = [] {
        EnumTable<T> t;
        Rename rule = Rename::AsDeclared;
        if constexpr (HasEnumHook<T>) rule = json_enum(std::type_identity<T>{}).rename;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto d) {
            std::string name = rename_variant(d.name, rule);
            if constexpr (HasEnumHook<T>) {
                for (const EnumName& n : json_enum(std::type_identity<T>{}).names) {
                    if (n.value == static_cast<long long>(d.value)) name = n.name;
                }
            }
            t.values.push_back(d.value);
            t.names.push_back(std::move(name));
        });
        for (const std::string& n : t.names) t.views.push_back(n);
        return t;
    }();
    return table;
}

template <class U>
struct UnionTable {
    std::vector<std::string> names;
    std::vector<std::string_view> views;
    std::vector<std::string> expected;  // "struct variant U::Alternative"
    std::string expected_union;         // "internally tagged enum U"
};

template <class T>
consteval UnionDescription union_description() {
    return json_union(std::type_identity<T>{});
}

template <class U>
constexpr std::string_view union_name() {
    constexpr UnionDescription DESCRIBED = union_description<U>();
    if constexpr (DESCRIBED.name.empty()) {
        return type_name<U>();
    } else {
        return DESCRIBED.name;
    }
}

template <class U>
const UnionTable<U>& union_table() {
    static const UnionTable<U> table = [] {
        constexpr UnionDescription DESCRIBED = union_description<U>();
        UnionTable<U> t;
        std::string name(union_name<U>());
        boost::mp11::mp_for_each<boost::mp11::mp_rename<VariantOf<U>, boost::mp11::mp_list>>(
            [&](auto alternative) {
                std::string_view declared = record_name<decltype(alternative)>();
                t.names.push_back(rename_variant(declared, DESCRIBED.rename));
                t.expected.push_back("struct variant " + name + "::" + std::string(declared));
            });
        for (const std::string& n : t.names) t.views.push_back(n);
        t.expected_union = (DESCRIBED.tagging == Tagging::Internal ? "internally tagged enum "
                                                                   : "adjacently tagged enum ") +
                           name;
        return t;
    }();
    return table;
}

template <class U>
std::size_t read_tag(Reader& reader) {
    const auto& table = union_table<U>();
    std::string value;
    reader.read_string(value, "variant identifier");
    for (std::size_t i = 0; i < table.names.size(); ++i) {
        if (table.names[i] == value) return i;
    }
    reader.fail_here(unknown_variant(value, table.views));
    std::unreachable();
}

}  // namespace detail

// Calls f(FieldInfo<T, M>{...}) for each member of record T, in declaration order.
template <class T, class F>
void for_each_field(F&& f) {
    const auto& keys = detail::record_keys<T>();
    detail::for_each_member<T>([&](std::size_t i, auto d) {
        using M = detail::MemberOf<decltype(d)>;
        f(FieldInfo<T, M>{keys[i], d.name, detail::RULES_OF<T>[i].flags, d.pointer});
    });
}

// ---- codecs of the supported types ------------------------------------------

template <>
struct Codec<bool> {
    static void write(Writer& w, bool value) { w.boolean(value); }
    static bool read(Reader& r) { return r.read_bool(); }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Codec<T> {
    static constexpr IntKind KIND = std::is_signed_v<T> ? (sizeof(T) == 1   ? IntKind::I8
                                                           : sizeof(T) == 2 ? IntKind::I16
                                                           : sizeof(T) == 4 ? IntKind::I32
                                                                            : IntKind::I64)
                                                        : (sizeof(T) == 1   ? IntKind::U8
                                                           : sizeof(T) == 2 ? IntKind::U16
                                                           : sizeof(T) == 4 ? IntKind::U32
                                                                            : IntKind::U64);
    static void write(Writer& w, T value) {
        if constexpr (std::is_signed_v<T>) {
            w.integer(value);
        } else {
            w.unsigned_integer(value);
        }
    }
    static T read(Reader& r) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(r.read_int(KIND));
        } else {
            return static_cast<T>(r.read_uint(KIND));
        }
    }
};

template <>
struct Codec<float> {
    static void write(Writer& w, float value) { w.float32(value); }
    static float read(Reader& r) { return static_cast<float>(r.read_float(true)); }
};

template <>
struct Codec<double> {
    static void write(Writer& w, double value) { w.float64(value); }
    static double read(Reader& r) { return r.read_float(false); }
};

template <>
struct Codec<std::string> {
    static void write(Writer& w, const std::string& value) { w.string(value); }
    static std::string read(Reader& r) {
        std::string out;
        r.read_string(out, "a string");
        return out;
    }
};

template <class J>
requires std::same_as<J, nlohmann::json>
struct Codec<J> {
    static void write(Writer& w, const J& value) { w.value(value); }
    static J read(Reader& r) {
        J out;
        r.read_value(out);
        return out;
    }
};

template <class V>
struct Codec<std::optional<V>> {
    static void write(Writer& w, const std::optional<V>& value) {
        if (value) {
            Codec<V>::write(w, *value);
        } else {
            w.null();
        }
    }
    static std::optional<V> read(Reader& r) {
        if (r.read_null()) return std::nullopt;
        return Codec<V>::read(r);
    }
};

template <class E>
struct Codec<std::vector<E>> {
    static void write(Writer& w, const std::vector<E>& value) {
        w.begin_array();
        for (const E& element : value) Codec<E>::write(w, element);
        w.end_array();
    }
    static std::vector<E> read(Reader& r) {
        struct Elements final : Visitor {
            std::vector<E> out;
            void visit_map(MapAccess&) override {}
            void visit_seq(SeqAccess& seq) override {
                while (Reader* element = seq.next()) out.push_back(Codec<E>::read(*element));
            }
        } visitor;
        r.read_container(visitor, Accept::Seq, "a sequence");
        return std::move(visitor.out);
    }
};

template <class V>
struct Codec<std::map<std::string, V>> {
    static void write(Writer& w, const std::map<std::string, V>& value) {
        w.begin_object();
        for (const auto& [key, element] : value) {
            w.key(key);
            Codec<V>::write(w, element);
        }
        w.end_object();
    }
    static std::map<std::string, V> read(Reader& r) {
        struct Entries final : Visitor {
            std::map<std::string, V> out;
            void visit_map(MapAccess& map) override {
                std::string key;
                while (map.next_key(key)) {
                    if (out.contains(key)) fail(duplicate_field(key));
                    V element = Codec<V>::read(map.value());
                    out.emplace(std::move(key), std::move(element));
                }
            }
            void visit_seq(SeqAccess&) override {}
        } visitor;
        r.read_container(visitor, Accept::Map, "a map");
        return std::move(visitor.out);
    }
};

template <detail::DescribedRecord T>
struct Codec<T> {
    static void write(Writer& w, const T& value) {
        w.begin_object();
        write_members(w, value);
        w.end_object();
    }
    // The members alone, for records written inside a tagged union's object.
    static void write_members(Writer& w, const T& value) {
        const auto& keys = detail::record_keys<T>();
        detail::for_each_member<T>([&](std::size_t i, auto d) {
            using M = detail::MemberOf<decltype(d)>;
            const M& member = value.*d.pointer;
            if (has(detail::RULES_OF<T>[i].flags, Flag::SkipIfAbsent) && detail::is_absent(member))
                return;
            w.key(keys[i]);
            Codec<M>::write(w, member);
        });
    }
    static T read(Reader& r) { return read_as(r, detail::record_expected<T>()); }
    static T read_as(Reader& r, std::string_view expected) {
        T out{};
        detail::RecordVisitor<T> visitor(out, expected);
        r.read_container(visitor, Accept::MapOrSeq, expected);
        return out;
    }
};

template <detail::DescribedEnum E>
struct Codec<E> {
    static void write(Writer& w, E value) {
        const auto& table = detail::enum_table<E>();
        for (std::size_t i = 0; i < table.values.size(); ++i) {
            if (table.values[i] == value) return w.string(table.names[i]);
        }
        assert(false && "enum value without an enumerator");
        w.null();
    }
    static E read(Reader& r) {
        const auto& table = detail::enum_table<E>();
        return table.values[r.read_enum(table.views)];
    }
};

template <detail::TaggedUnion U>
struct Codec<U> {
    using Variant = detail::VariantOf<U>;
    static constexpr UnionDescription DESCRIBED = detail::union_description<U>();
    static constexpr std::size_t COUNT = std::variant_size_v<Variant>;

    template <std::size_t I>
    using Alternative = std::variant_alternative_t<I, Variant>;

    static void write(Writer& w, const U& value) {
        const Variant& variant = value;
        boost::mp11::mp_with_index<COUNT>(variant.index(), [&](auto i) {
            using A = Alternative<decltype(i)::value>;
            const A& alternative = std::get<decltype(i)::value>(variant);
            w.begin_object();
            w.key(DESCRIBED.tag);
            w.string(detail::union_table<U>().names[i]);
            if constexpr (DESCRIBED.tagging == Tagging::Internal) {
                Codec<A>::write_members(w, alternative);
            } else if constexpr (detail::MEMBER_COUNT<A> > 0) {
                w.key(DESCRIBED.content);
                Codec<A>::write(w, alternative);
            }
            w.end_object();
        });
    }

    static U read(Reader& r) {
        if constexpr (DESCRIBED.tagging == Tagging::Internal) {
            return read_internal(r);
        } else {
            return read_adjacent(r);
        }
    }

private:
    static void read_content(std::optional<U>& out, std::size_t index, Reader& r) {
        boost::mp11::mp_with_index<COUNT>(index, [&](auto i) {
            using A = Alternative<decltype(i)::value>;
            if constexpr (detail::MEMBER_COUNT<A> == 0 && DESCRIBED.tagging == Tagging::Adjacent) {
                r.read_unit();
                out.emplace(std::in_place_index<decltype(i)::value>);
            } else {
                out.emplace(std::in_place_index<decltype(i)::value>,
                            Codec<A>::read_as(r, detail::union_table<U>().expected[i]));
            }
        });
    }

    static U read_internal(Reader& r) {
        struct Tagged final : Visitor {
            std::optional<std::size_t> index;
            Buffered rest;
            void visit_map(MapAccess& map) override {
                std::string key;
                while (map.next_key(key)) {
                    if (key == DESCRIBED.tag) {
                        if (index) fail(duplicate_field(DESCRIBED.tag));
                        index = detail::read_tag<U>(map.value());
                    } else {
                        rest.add_member(std::move(key), map.value());
                        key.clear();
                    }
                }
                if (!index) fail(missing_field(DESCRIBED.tag));
            }
            void visit_seq(SeqAccess&) override {}
        } visitor;
        r.read_container(visitor, Accept::Map, detail::union_table<U>().expected_union);
        std::optional<U> out;
        auto read_rest = [&](Reader& members) { read_content(out, *visitor.index, members); };
        visitor.rest.read_with(read_rest);
        return std::move(*out);
    }

    static U read_adjacent(Reader& r) {
        struct Tagged final : Visitor {
            std::optional<std::size_t> index;
            std::optional<U> out;
            Buffered content;
            bool has_content = false;
            bool buffered = false;
            void visit_map(MapAccess& map) override {
                std::string key;
                while (map.next_key(key)) {
                    if (key == DESCRIBED.tag) {
                        if (index) fail(duplicate_field(DESCRIBED.tag));
                        index = detail::read_tag<U>(map.value());
                    } else if (key == DESCRIBED.content) {
                        if (has_content) fail(duplicate_field(DESCRIBED.content));
                        has_content = true;
                        if (index) {
                            read_content(out, *index, map.value());
                        } else {
                            content.set_value(map.value());
                            buffered = true;
                        }
                    } else {
                        map.skip_value();
                    }
                }
                if (!index) fail(missing_field(DESCRIBED.tag));
                if (buffered) {
                    auto read_buffered = [&](Reader& value) { read_content(out, *index, value); };
                    content.read_with(read_buffered);
                } else if (!has_content) {
                    boost::mp11::mp_with_index<COUNT>(*index, [&](auto i) {
                        if constexpr (detail::MEMBER_COUNT<Alternative<decltype(i)::value>> == 0) {
                            out.emplace(std::in_place_index<decltype(i)::value>);
                        } else {
                            fail(missing_field(DESCRIBED.content));
                        }
                    });
                }
            }
            void visit_seq(SeqAccess&) override {}
        } visitor;
        r.read_container(visitor, Accept::Map, detail::union_table<U>().expected_union);
        return std::move(*visitor.out);
    }
};

// ---- entry points -----------------------------------------------------------

namespace detail {

using ReadFn = void (*)(Reader&, void*);
using WriteFn = void (*)(Writer&, const void*);
enum class Style { Compact, Pretty };

std::optional<JsonError> decode_text(std::string_view text, ReadFn fn, void* context);
// The same for a text that is dropped after (spent_text.hpp).
std::optional<JsonError> decode_spent_text(std::string_view text, ReadFn fn, void* context,
                                           SpentText& spent);
std::optional<JsonError> decode_value(const nlohmann::json& value, ReadFn fn, void* context);
std::string encode_text(Style style, WriteFn fn, const void* context);
void encode_value(nlohmann::json& out, WriteFn fn, const void* context);

template <class T>
void read_into(Reader& reader, void* context) {
    static_cast<std::optional<T>*>(context)->emplace(Codec<T>::read(reader));
}

template <class T>
void write_from(Writer& writer, const void* context) {
    Codec<T>::write(writer, *static_cast<const T*>(context));
}

}  // namespace detail

template <class T>
std::expected<T, JsonError> from_text(std::string_view text) {
    std::optional<T> out;
    if (auto error = detail::decode_text(text, &detail::read_into<T>, &out)) {
        return std::unexpected(std::move(*error));
    }
    return std::move(*out);
}

template <class T>
std::expected<T, JsonError> from_value(const nlohmann::json& value) {
    std::optional<T> out;
    if (auto error = detail::decode_value(value, &detail::read_into<T>, &out)) {
        return std::unexpected(std::move(*error));
    }
    return std::move(*out);
}

template <class T>
std::string to_text(const T& value) {
    return detail::encode_text(detail::Style::Compact, &detail::write_from<T>, &value);
}

template <class T>
std::string to_pretty_text(const T& value) {
    return detail::encode_text(detail::Style::Pretty, &detail::write_from<T>, &value);
}

template <class T, class J>
J to_value(const T& value) {
    J out;
    detail::encode_value(out, &detail::write_from<T>, &value);
    return out;
}

}  // namespace tolvane::json
