#pragma once
// Recognises the text the compact writer writes of a T, and lays it out as
// the generic writer would without reading a value: a peer of this codec
// (the bridge, for the sidecar) writes records in declaration order, its
// reader's side wants them with keys in byte order. Only the layout the
// writer produces is recognised, byte for byte; anything else (spacing, other
// escapes or number forms, keys in another order, unknown or missing keys, a
// null where the writer leaves the key out) is left to the reader. Codec
// internals; generic_text.hpp is the public side.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::json::detail {

// The types whose written text is recognised: bool, integers, double, text,
// std::optional and std::vector of them, and records of only those. Floats
// (written wider in the generic layout), maps, generic values,
// enumerations and unions are not. A type given a Codec of its own is not
// told apart from the one the description derives: callers pass records
// without one.
template <class T>
struct Recognised : std::false_type {};
template <>
struct Recognised<bool> : std::true_type {};
template <std::integral T>
struct Recognised<T> : std::true_type {};
template <>
struct Recognised<double> : std::true_type {};
template <>
struct Recognised<std::string> : std::true_type {};
template <class V>
struct Recognised<std::optional<V>> : Recognised<V> {};
template <class E>
struct Recognised<std::vector<E>> : Recognised<E> {};
template <DescribedRecord T>
struct Recognised<T> : std::bool_constant<boost::mp11::mp_all_of_q<
                           Members<T>, boost::mp11::mp_compose<MemberOf, Recognised>>::value> {};

// A member copied to the output: where its key begins and its value ends
// there, and its key's place in byte order among the record's keys.
struct CopiedMember {
    std::size_t begin;
    std::size_t end;
    std::size_t rank;
};

// Walks the text from the start, copying what it recognises to the output.
// Every call consumes nothing and returns false when the text there is not
// what it looks for. One text at a time.
class WrittenText {
public:
    WrittenText(std::string_view text, std::string& out) : m_text(text), m_out(out) {}

    bool finished() const { return m_at == m_text.size(); }
    std::size_t copied() const { return m_out.size(); }

    // Exactly these bytes.
    bool take(std::string_view bytes);
    // `bytes`, preceded by a comma unless `first`.
    bool take_member_key(bool first, std::string_view bytes);
    // A string literal exactly as the writers escape one.
    bool string_literal();
    // A double exactly as the writers write one.
    bool real();
    // An integer exactly as to_chars writes one that fits I.
    template <std::integral I>
    bool integer() {
        const std::string_view token = number_token();
        I value{};
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc{} || end != token.data() + token.size()) return false;
        char written[24];
        const auto written_end = std::to_chars(written, written + sizeof written, value).ptr;
        return copy_if_equal(token, std::string_view(written, written_end - written));
    }

    // Puts the members of the object just copied, `members` in the order they
    // came, into rank order.
    void order_members(std::span<const CopiedMember> members);

private:
    // The run of number characters at the current place.
    std::string_view number_token() const;
    bool copy_if_equal(std::string_view token, std::string_view canonical);

    std::string_view m_text;
    std::size_t m_at = 0;
    std::string& m_out;
    // Reused from one object to the next.
    std::string m_scratch;
    std::vector<const CopiedMember*> m_ranked;
};

// The key of each member, quoted and followed by its colon, as the writer
// writes it.
template <class T>
const std::array<std::string, MEMBER_COUNT<T>>& written_keys() {
    static const auto keys = [] {
        std::array<std::string, MEMBER_COUNT<T>> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            append_string_literal(out[i], record_keys<T>()[i]);
            out[i] += ':';
        }
        return out;
    }();
    return keys;
}

// Each member's place in the byte order of the record's keys.
template <class T>
const std::array<std::size_t, MEMBER_COUNT<T>>& key_ranks() {
    static const auto ranks = [] {
        const auto& keys = record_keys<T>();
        std::array<std::size_t, MEMBER_COUNT<T>> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (const std::string& other : keys) out[i] += other < keys[i] ? 1 : 0;
        }
        return out;
    }();
    return ranks;
}

// `null_written`: an empty std::optional here is written as null rather than
// left out.
template <class T>
bool copy_written(WrittenText& text, bool null_written);

template <class T>
bool copy_written_record(WrittenText& text) {
    if (!text.take("{")) return false;
    std::array<CopiedMember, MEMBER_COUNT<T>> copied{};
    std::size_t count = 0;
    bool in_rank_order = true;
    bool recognised = true;
    for_each_member<T>([&](std::size_t i, auto d) {
        using M = MemberOf<decltype(d)>;
        if (!recognised) return;
        const bool skipped_when_absent = has(RULES_OF<T>[i].flags, Flag::SkipIfAbsent);
        const std::size_t begin = text.copied() + (count == 0 ? 0 : 1);
        if (!text.take_member_key(count == 0, written_keys<T>()[i])) {
            recognised = skipped_when_absent && IsOptional<M>::value;
            return;
        }
        if (!copy_written<M>(text, !skipped_when_absent)) {
            recognised = false;
            return;
        }
        const std::size_t rank = key_ranks<T>()[i];
        if (count > 0 && copied[count - 1].rank > rank) in_rank_order = false;
        copied[count++] = {begin, text.copied(), rank};
    });
    if (!recognised || !text.take("}")) return false;
    if (!in_rank_order) text.order_members(std::span(copied.data(), count));
    return true;
}

template <class T>
bool copy_written(WrittenText& text, bool null_written) {
    if constexpr (std::same_as<T, bool>) {
        return text.take("true") || text.take("false");
    } else if constexpr (std::integral<T>) {
        return text.integer<T>();
    } else if constexpr (std::same_as<T, double>) {
        return text.real();
    } else if constexpr (std::same_as<T, std::string>) {
        return text.string_literal();
    } else if constexpr (IsOptional<T>::value) {
        if (null_written && text.take("null")) return true;
        return copy_written<typename T::value_type>(text, false);
    } else if constexpr (DescribedRecord<T>) {
        return copy_written_record<T>(text);
    } else {
        if (!text.take("[")) return false;
        if (text.take("]")) return true;
        do {
            if (!copy_written<typename T::value_type>(text, true)) return false;
        } while (text.take(","));
        return text.take("]");
    }
}

}  // namespace tolvane::json::detail
