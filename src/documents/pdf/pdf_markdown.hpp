#pragma once
// Markdown from the repaired text of a PDF: headings and paragraphs rebuilt
// from the line structure. Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::documents {

// Whether the trimmed, non-empty line at `index` of `lines` reads as a
// heading: a capitals-only line under 80 bytes, or a line beginning "Chapter ",
// "Section " or "Part " (also in capitals), in both cases followed by a blank
// line or the end; or, whatever follows, a Roman numeral in capitals.
bool is_heading_line(std::string_view trimmed, std::size_t index,
                     const std::vector<std::string_view>& lines);

// Splits the text into lines, drops what keep_pdf_line refuses, and writes
// headings ("#" to "###" by length) and paragraphs separated by blank lines.
// Rules of 11 or more "-" or "_" are dropped; a paragraph runs on until a
// blank line, a heading, such a rule, or a capital after a finished sentence
// once it is over 60 bytes long. The result ends with one line feed.
std::string pdf_text_to_markdown(std::string_view text);

}  // namespace tolvane::documents
