/*
 * Turns a stream of text lines into word entries. read_word_list drops line endings, checks the
 * encoding and hands each line to parse_word_line, which leaves the number to parse_frequency. No
 * state outlives a call.
 */
#include "autocomplete/word_list.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "infra/unicode_case.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::autocomplete {
namespace {

constexpr std::size_t MIN_WORD_BYTES = 3;

// std::from_chars accepts no plus sign, so one is removed first; "++5" still fails on the second.
// Comparing the end pointer refuses trailing characters such as "12x".
std::optional<std::uint64_t> parse_frequency(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<WordEntry> parse_word_line(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    const auto frequency = parse_frequency(trim_unicode_space(line.substr(tab + 1)));
    if (!frequency) return std::nullopt;
    std::string word = lower_case(trim_unicode_space(line.substr(0, tab)));
    // With the letters limited to ASCII, bytes and letters count the same: "Cat<TAB>12" gives
    // "cat" with 12, while "at<TAB>5" is too short.
    if (word.size() < MIN_WORD_BYTES ||
        !std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; })) {
        return std::nullopt;
    }
    return WordEntry{std::move(word), *frequency};
}

std::vector<WordEntry> read_word_list(std::istream& in) {
    std::vector<WordEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r')) line.pop_back();
        if (!utf8::is_valid(line)) break;
        if (auto entry = parse_word_line(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace tolvane::autocomplete
