#pragma once
// Internal to the Fountain parser: the character classes its rules use.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::documents::fountain {

// Not empty, and no letter is lower case: ASCII letters are A to Z, other
// alphabetic characters have the Uppercase property. "123" passes.
bool is_all_capitals(std::string_view text);

// Holds at least one alphabetic character.
bool has_letter(std::string_view text);

// The full (locale-independent) upper-case form of the first code points of
// the text, enough to compare a prefix of that many characters.
std::string upper_case_prefix(std::string_view text, std::size_t code_points);

}  // namespace tolvane::documents::fountain
