/*
 * Turns plain text into markdown in one forward pass. Lines rejected by keep_pdf_line are taken
 * out first, so the look-ahead for blank lines sees only kept ones. Each remaining line is then
 * skipped, written as a heading, or gathered with its followers into a paragraph, and every block
 * ends with an empty line.
 */
#include "documents/pdf/pdf_markdown.hpp"

#include <unicode/uchar.h>

#include <array>
#include <span>

#include "documents/code_points.hpp"
#include "documents/fountain_text.hpp"
#include "documents/pdf/pdf_line_cleanup.hpp"
#include "documents/text_lines.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::documents {

namespace {

constexpr std::size_t CAPITALS_HEADING_MAX_BYTES = 80;
constexpr std::size_t ROMAN_NUMERAL_MAX_BYTES = 9;
constexpr std::size_t RULE_MIN_BYTES = 11;
constexpr std::size_t PARAGRAPH_SENTENCE_BYTES = 60;
constexpr std::array<std::string_view, 4> LONG_HEADING_PREFIXES = {"Chapter ", "CHAPTER ",
                                                                   "Section ", "SECTION "};
constexpr std::array<std::string_view, 2> PART_PREFIXES = {"Part ", "PART "};

bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes) {
    for (const auto prefix : prefixes)
        if (text.starts_with(prefix)) return true;
    return false;
}

bool next_line_blank(std::size_t index, const std::vector<std::string_view>& lines) {
    // The last line counts as followed by a blank one, so a heading may end the text.
    return index + 1 >= lines.size() || trim_unicode_space(lines[index + 1]).empty();
}

// A trimmed line of only "-", "_" and white space, long enough to be a rule
// rather than a short thematic break.
bool is_long_rule(std::string_view trimmed) {
    if (trimmed.size() < RULE_MIN_BYTES) return false;
    std::size_t at = 0;
    while (at < trimmed.size()) {
        const CodePoint c = next_code_point(trimmed, at);
        // A negative code point is no rule character, and testing the sign first keeps it from the
        // ICU call.
        if (c != '-' && c != '_' && (c < 0 || !u_isUWhiteSpace(c))) return false;
    }
    return true;
}

bool starts_with_capital(std::string_view text) {
    std::size_t at = 0;
    const CodePoint c = next_code_point(text, at);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_UPPERCASE);
}

bool ends_sentence(std::string_view paragraph) {
    if (paragraph.empty()) return false;
    const char last = paragraph.back();
    return last == '.' || last == '!' || last == '?' || last == '"' || last == '\'';
}

std::string heading(std::string_view trimmed) {
    // Length in bytes alone sets the level: 29 gives "#", 30 gives "##", and 50 or more gives
    // "###".
    const std::size_t level = trimmed.size() < 30 ? 1 : trimmed.size() < 50 ? 2 : 3;
    std::string out(level, '#');
    out.push_back(' ');
    out.append(trimmed);
    out.append("\n\n");
    return out;
}

}  // namespace

bool is_heading_line(std::string_view trimmed, std::size_t index,
                     const std::vector<std::string_view>& lines) {
    if (fountain::has_letter(trimmed) && fountain::is_all_capitals(trimmed) &&
        trimmed.size() < CAPITALS_HEADING_MAX_BYTES && next_line_blank(index, lines))
        return true;
    if (trimmed.size() >= 8 && starts_with_any(trimmed, LONG_HEADING_PREFIXES))
        return next_line_blank(index, lines);
    if (trimmed.size() >= 5 && starts_with_any(trimmed, PART_PREFIXES))
        return next_line_blank(index, lines);
    // Unlike the forms above, a numeral needs no blank line after it: "XIV" directly over text is
    // a heading. An empty line would pass this test too, so callers must rule it out first.
    if (trimmed.size() > ROMAN_NUMERAL_MAX_BYTES) return false;
    return trimmed.find_first_not_of("CDILMVX") == std::string_view::npos;
}

std::string pdf_text_to_markdown(std::string_view text) {
    std::vector<std::string_view> lines;
    for (const auto line : split_lines(text))
        if (keep_pdf_line(line)) lines.push_back(line);

    std::string out;
    std::size_t index = 0;
    while (index < lines.size()) {
        const std::string_view t = trim_unicode_space(lines[index]);
        if (t.empty() || is_long_rule(t)) {
            ++index;
            continue;
        }
        if (is_heading_line(t, index, lines)) {
            out += heading(t);
            ++index;
            continue;
        }
        std::string paragraph(t);
        ++index;
        for (; index < lines.size(); ++index) {
            const std::string_view next = trim_unicode_space(lines[index]);
            // The empty test has to come before is_heading_line. Each break leaves index on the
            // line that stopped the paragraph, and the outer loop then handles it.
            if (next.empty() || is_heading_line(next, index, lines) || is_long_rule(next)) break;
            // Finds a paragraph break that no blank line marks: after 61 bytes ending in ".", a
            // line starting with "The" opens a new paragraph, while after 60 bytes it is still
            // joined.
            if (starts_with_capital(next) && paragraph.size() > PARAGRAPH_SENTENCE_BYTES &&
                ends_sentence(paragraph))
                break;
            append_paragraph_line(paragraph, next);
        }
        out += paragraph;
        out += "\n\n";
    }
    std::size_t end = out.size();
    while (end > 0) {
        // previous_code_point moves the copy, and end follows only once the character proves to be
        // white space. Text with no blocks comes out as a single newline.
        std::size_t previous = end;
        const CodePoint c = previous_code_point(out, previous);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    out.resize(end);
    out.push_back('\n');
    return out;
}

}  // namespace tolvane::documents
