#pragma once
// The word primitives of the lint rules and the anchoring checks. A word is
// a maximal run of ASCII letters and digits in the lower-cased text; every
// other character (space, punctuation, hyphen, apostrophe, any non-ASCII
// letter) separates words.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::promptkit {

// The words of `text` after full lower-casing, in order, duplicates kept.
std::vector<std::string> split_words(std::string_view text);

// The words of text that is already lower-cased, as views into it.
std::vector<std::string_view> words_of_lowered(std::string_view lowered);

// The first entry of `list`, in the list's own order, that occurs among
// `words`; an entry of several space-separated words matches where they
// occur consecutively. Returns the list's entry, never the text's characters.
std::optional<std::string_view> first_listed(std::span<const std::string_view> words,
                                             std::span<const std::string_view> list);

// first_listed over the words of `text`.
std::optional<std::string_view> first_listed_word(std::string_view text,
                                                  std::span<const std::string_view> list);

// Only ASCII 0 to 9 count.
bool has_digit(std::string_view text);

}  // namespace tolvane::promptkit
