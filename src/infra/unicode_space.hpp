#pragma once
// Recognises the Unicode space characters that word counting and trimming
// skip, and trims them, straight from their UTF-8 bytes. Matching whole sequences needs no
// decoding: in valid UTF-8 it is exact, and bytes that are not UTF-8 simply
// never match.

#include <cstddef>
#include <string_view>

namespace tolvane {

enum class SpaceSet {
    // The White_Space property: U+0009-000D, U+0020, U+0085, U+00A0, U+1680,
    // U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    WhiteSpace,
    // What trimming removes: White_Space without U+0085, plus U+FEFF.
    Trimmable,
};

// The byte length of the set's character that starts at text[offset], or 0.
std::size_t space_length_at(std::string_view text, std::size_t offset, SpaceSet set);

// The text without the set's characters at either end.
std::string_view trim_unicode_space(std::string_view text, SpaceSet set = SpaceSet::WhiteSpace);

// Nothing but White_Space, or nothing at all.
bool is_blank(std::string_view text);

}  // namespace tolvane
