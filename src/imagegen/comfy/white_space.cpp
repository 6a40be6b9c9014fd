/*
 * Strips white space from both ends of a UTF-8 text, one character per step. The result points
 * into the caller's bytes and must not outlive them.
 */
#include "imagegen/comfy/white_space.hpp"

#include <array>
#include <cstddef>

namespace tolvane::imagegen::comfy {
namespace {

// The multi-byte members of White_Space in UTF-8.
constexpr std::array<std::string_view, 19> WIDE_SPACES = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Byte length of the first character if it is a space, otherwise 0, which ends the trimming loop:
// 1 for a tab, 2 for U+00A0, 3 for U+3000.
std::size_t leading_space(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.front())) return 1;
    for (std::string_view space : WIDE_SPACES) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailing_space(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.back())) return 1;
    for (std::string_view space : WIDE_SPACES) {
        // Whole sequences are compared, so the final byte A0 of "à" (C3 A0) is not taken for
        // U+00A0 (C2 A0).
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = leading_space(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
    return text;
}

}  // namespace tolvane::imagegen::comfy
