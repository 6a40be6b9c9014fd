#pragma once
// Page furniture and broken lines of extracted PDF text: running headers and
// footers, page counters and browser print lines are dropped, and a word split
// by a hyphen at a line end is joined again. Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "documents/pdf/pdf_layout.hpp"

namespace tolvane::documents {

// Drops the running header and footer of each page: the first line of a page
// when a wide gap separates it from the rest, and likewise the last line, when
// the same line (digits aside, so "Page 3" matches "Page 4") stands in that
// place on at least two pages. The first line below a header is never taken
// for a footer, and a document of one page keeps everything.
void remove_running_lines(std::vector<std::vector<PdfLine>>& pages);

// False for a page counter ("3/12": under 8 bytes, two unsigned numbers
// around one "/") and for the print header or footer of the two e-book sites
// (a line naming gutenberg.org or pgdp.net that holds "AM" or "PM" or begins
// with "http"); true for every other line, empty lines included.
bool keep_pdf_line(std::string_view line);

// Appends a trimmed line to a paragraph: directly in place of a final "-"
// (rejoining "exam-" and "ple"), else after one space.
void append_paragraph_line(std::string& paragraph, std::string_view line);

}  // namespace tolvane::documents
