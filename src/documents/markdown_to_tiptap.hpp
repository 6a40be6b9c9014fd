#pragma once
// Markdown text to its TipTap document, with paragraph ids. The dialect is
// line based: each line is classified on its own (fence, rule, heading, task,
// bullet and ordered items, quote, table, blank, image or paragraph) and every
// ordinary line is a paragraph of its own.
//
// With a previous sidecar, top-level paragraphs whose trimmed text is
// unchanged keep their previous ids (equal texts take them in document
// order), and consecutive lines that a previous paragraph held as hard-broken
// parts become that one paragraph again. All other paragraphs get fresh ids,
// pairwise distinct within the document. Bytes that are not UTF-8 are
// repaired first (each invalid sequence one U+FFFD), so a paragraph holding
// them keeps its id like any other.
//
// A table's cell costs some 150 bytes of the document's JSON whatever it
// holds, so a document's tables hold at most one cell per
// MARKDOWN_BYTES_PER_TABLE_CELL bytes of its markdown, beyond the first
// TABLE_CELL_ALLOWANCE cells: no table then costs more per byte than lines of
// plain text do. A table past that budget is kept as its lines of text, and
// counted, before its cells are built.
//
// Never fails; any thread; the patterns are compiled once per process.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/sidecar_paragraphs.hpp"

namespace tolvane::project::tiptap {

inline constexpr std::size_t MARKDOWN_BYTES_PER_TABLE_CELL = 3;
inline constexpr std::size_t TABLE_CELL_ALLOWANCE = 16'384;

struct MarkdownConversion {
    std::string json;                          // the document, as json::write_compact writes it
    std::vector<SidecarParagraph> paragraphs;  // extract_paragraphs(json)
    std::size_t tables_kept_as_text = 0;       // tables past the cell budget
};

MarkdownConversion markdown_to_tiptap(std::string_view markdown,
                                      std::optional<std::string_view> previous_sidecar);

}  // namespace tolvane::project::tiptap
