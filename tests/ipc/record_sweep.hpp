#pragma once
// What the codec makes of one record type, gathered generically from its
// description so that a table of types can be checked against the key
// manifest: the keys with their type words, the JSON of an unset and of a
// fully set instance, and which keys may be left out of input.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::record_sweep {

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class V>
struct IsMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

// The type in the words of the record tables ("integer, unsigned 32-bit",
// "list of RagSource"); nullability is reported apart.
template <class M>
std::string type_words() {
    if constexpr (IsOptional<M>::value) {
        return type_words<typename M::value_type>();
    } else if constexpr (std::is_same_v<M, bool>) {
        return "boolean";
    } else if constexpr (std::is_integral_v<M>) {
        return std::string("integer, ") + (std::is_signed_v<M> ? "signed " : "unsigned ") +
               std::to_string(sizeof(M) * 8) + "-bit";
    } else if constexpr (std::is_floating_point_v<M>) {
        return "float, " + std::to_string(sizeof(M) * 8) + "-bit";
    } else if constexpr (std::is_same_v<M, std::string>) {
        return "string";
    } else if constexpr (IsVector<M>::value) {
        return "list of " + type_words<typename M::value_type>();
    } else if constexpr (IsMap<M>::value) {
        return "map from string to " + type_words<typename M::mapped_type>();
    } else {
        return std::string(json::type_name<M>());
    }
}

struct Field {
    std::string key;
    std::string type;
    bool nullable = false;
};

struct Observed {
    std::vector<Field> fields;
    std::string unset;  // the text of a value-initialised instance
    std::string set;    // the text of one whose nullable members all hold a value
    std::vector<std::string> may_be_missing;  // keys whose removal still decodes
    std::string reread_error;                 // empty when `set` reads back and writes the same
};

template <class R>
Observed observe() {
    Observed out;
    R full{};
    json::for_each_field<R>([&](auto info) {
        using M = typename decltype(info)::type;
        out.fields.push_back({std::string(info.key), type_words<M>(), IsOptional<M>::value});
        if constexpr (IsOptional<M>::value) (full.*info.pointer).emplace();
    });
    out.unset = json::to_text(R{});
    out.set = json::to_text(full);
    auto back = json::from_text<R>(out.set);
    if (!back) {
        out.reread_error = back.error().display();
    } else if (json::to_text(*back) != out.set) {
        out.reread_error = "writes differently after reading";
    }
    const auto set_object = nlohmann::ordered_json::parse(out.set);
    for (const Field& field : out.fields) {
        nlohmann::ordered_json without = set_object;
        without.erase(field.key);
        if (json::from_text<R>(without.dump())) out.may_be_missing.push_back(field.key);
    }
    return out;
}

struct Row {
    std::string name;
    Observed (*observe)();
    // Only read by the native side: how an unset value is written is nobody's
    // concern, so that part of the manifest is not checked.
    bool read_only = false;
};

inline void PrintTo(const Row& r, std::ostream* out) {
    *out << r.name;
}

template <class R>
Row row() {
    return {std::string(json::type_name<R>()), &observe<R>};
}

template <class R>
Row input_row() {
    return {std::string(json::type_name<R>()), &observe<R>, true};
}

}  // namespace tolvane::record_sweep
