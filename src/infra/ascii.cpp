/*
 * Hex digits, blanks and letter case are handled by plain byte ranges, and both comparisons rest
 * on the single-character ascii_lower.
 */
#include "infra/ascii.hpp"

namespace tolvane {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::string_view trim_spaces_and_tabs(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Still a view into the caller's characters; all-blank input ends empty.
    return text;
}

bool ascii_starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // substr stops at the end of a shorter text, so the lengths differ and the answer is false; an
    // empty prefix matches everything.
    return ascii_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = ascii_lower(c);
    return lowered;
}

}  // namespace tolvane
