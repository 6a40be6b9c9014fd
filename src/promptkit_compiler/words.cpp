/*
 * Cuts text into words and looks for list entries among them. Text is lower-cased, split by one
 * scanner and compared with entries split by that same scanner, so "close-up" and "close up" are
 * the same two words on either side. The views point into the lowered string, which must outlive
 * them.
 */
#include "promptkit_compiler/words.hpp"

#include <algorithm>

#include "infra/ascii.hpp"
#include "infra/unicode_case.hpp"

namespace tolvane::promptkit {
namespace {

// Whether the space-separated words of `entry` occur consecutively in `words`.
bool occurs(std::span<const std::string_view> words, std::string_view entry) {
    // The entry is split but not lower-cased, so a capital in a list entry would keep it from
    // matching lowered text.
    std::vector<std::string_view> parts = words_of_lowered(entry);
    // Without the empty check an entry with no words would match anywhere, as std::equal is true
    // for an empty range.
    if (parts.empty() || parts.size() > words.size()) return false;
    for (std::size_t start = 0; start + parts.size() <= words.size(); ++start) {
        if (std::equal(parts.begin(), parts.end(), words.begin() + static_cast<long>(start))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string_view> words_of_lowered(std::string_view lowered) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < lowered.size()) {
        while (i < lowered.size() && !is_ascii_alphanumeric(lowered[i])) ++i;
        std::size_t start = i;
        while (i < lowered.size() && is_ascii_alphanumeric(lowered[i])) ++i;
        // Trailing separators end the scan with an empty run, which is not a word.
        if (i > start) words.push_back(lowered.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> split_words(std::string_view text) {
    std::string lowered = lower_case(text);
    std::vector<std::string> words;
    // Copies each word, because the views die with `lowered`.
    for (std::string_view word : words_of_lowered(lowered)) words.emplace_back(word);
    return words;
}

std::optional<std::string_view> first_listed(std::span<const std::string_view> words,
                                             std::span<const std::string_view> list) {
    // List order decides, not text order: with "red" listed before "blue", "blue and red" gives
    // "red".
    for (std::string_view entry : list) {
        if (occurs(words, entry)) return entry;
    }
    return std::nullopt;
}

std::optional<std::string_view> first_listed_word(std::string_view text,
                                                  std::span<const std::string_view> list) {
    // Held in a local so the views last through the search; the result points into `list` and
    // outlives it.
    std::string lowered = lower_case(text);
    return first_listed(words_of_lowered(lowered), list);
}

bool has_digit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), is_ascii_digit);
}

}  // namespace tolvane::promptkit
