/*
 * Repairs a text by passing over it from start to end and building a new string, so the caller's
 * input stays as it was. Three of the repairs are tables of search and replacement texts run by
 * replace_in_order; the fourth walks the code points and decides from two neighbours whether a
 * space is missing between them.
 */
#include "documents/pdf/pdf_text_repair.hpp"

#include <unicode/uchar.h>

#include <array>
#include <utility>

#include "documents/code_points.hpp"

namespace tolvane::documents {

namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

// The search goes on behind the match in the input, so a replacement is not itself searched in the
// same call. `from` must not be empty: an empty match would not move `at` forward and the loop
// would not end.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, at)) {
        out.append(text.substr(at, found - at));
        out.append(to);
        at = found + from.size();
    }
    out.append(text.substr(at));
    return out;
}

// Rows run one after another over the whole text, so a later row sees what the earlier ones wrote,
// and each row costs a copy of the text.
template <std::size_t N>
std::string replace_in_order(std::string_view text, const std::array<Replacement, N>& table) {
    std::string out(text);
    for (const auto& [from, to] : table) out = replace_all(out, from, to);
    return out;
}

// Each damaged sequence is the UTF-8 of the characters U+00E2 U+0080 U+00xx
// (or U+00C3 U+00xx) that one byte per character produced.
constexpr std::array<Replacement, 13> MISDECODED = {{
    {"\u00E2\u0080\u0099", "'"},
    {"\u00E2\u0080\u0098", "'"},
    {"\u00E2\u0080\u009C", "\""},
    {"\u00E2\u0080\u009D", "\""},
    {"\u00E2\u0080\u0094", "--"},
    {"\u00E2\u0080\u0093", "-"},
    {"\u00E2\u0080\u00A6", "..."},
    {"\u00C3\u00A9", "\u00E9"},
    {"\u00C3\u00A8", "\u00E8"},
    {"\u00C3\u00A0", "\u00E0"},
    {"\u00C3\u00AB", "\u00EB"},
    {"\u00C3\u00BC", "\u00FC"},
    {"\u00C3\u00B1", "\u00F1"},
}};

constexpr std::array<Replacement, 3> BACKSLASH_ESCAPES = {{
    {"\\ ", " "},
    {"\\n", "\n"},
    {"\\-", "-"},
}};

constexpr std::array<Replacement, 16> TYPOGRAPHY = {{
    {"\u2018", "'"},
    {"\u2019", "'"},
    {"\u2032", "'"},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u2033", "\""},
    {"\u2026", "..."},
    {"\u2014", "--"},
    {"\u2013", "-"},
    {"\u2212", "-"},
    {"\u00A0", " "},
    {"\u00AD", ""},
    {"\u200B", ""},
    {"\u200C", ""},
    {"\u200D", ""},
    {"\uFEFF", ""},
}};

bool is_letter(CodePoint c) {
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}
bool is_upper(CodePoint c) {
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_UPPERCASE);
}
bool is_lower(CodePoint c) {
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_LOWERCASE);
}

// Digits after a mark are left alone, being neither capitals nor letters: "3.14" and "10:30" stay
// whole, while "a:b" becomes "a: b".
bool needs_space_between(CodePoint c, CodePoint d) {
    if (c == '.' || c == '!' || c == '?') return is_upper(d);
    if (c == ',' || c == ':' || c == ';') return is_letter(d);
    return is_lower(c) && is_upper(d);
}

}  // namespace

std::string repair_misdecoded_text(std::string_view text) {
    return replace_in_order(text, MISDECODED);
}

std::string undo_backslash_escapes(std::string_view text) {
    return replace_in_order(text, BACKSLASH_ESCAPES);
}

std::string insert_missing_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    CodePoint previous = INVALID_CODE_POINT;
    std::size_t at = 0;
    while (at < text.size()) {
        // The bytes from start to at are copied as they stand instead of being encoded again from
        // c, which is how undecodable input survives unchanged.
        const std::size_t start = at;
        const CodePoint c = next_code_point(text, at);
        if (needs_space_between(previous, c)) out.push_back(' ');
        out.append(text.substr(start, at - start));
        previous = c;
    }
    return out;
}

std::string normalize_typography(std::string_view text) {
    return replace_in_order(text, TYPOGRAPHY);
}

}  // namespace tolvane::documents
