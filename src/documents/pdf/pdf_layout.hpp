#pragma once
// Rebuilding a page's lines in reading order from its positioned words.
//
// The page is cut recursively. Wide horizontal gaps (0.6 text heights wider
// than the page's narrowest gap between lines) split a region into bands, read
// top to bottom; a band with a vertical gutter (at least one text height wide,
// free of words from the band's top to its bottom, with two or more lines on
// each side) is read column by column, left to right. Consecutive bands that
// each have columns along a shared gutter are read as one set of columns, so
// that paragraph gaps that line up across the columns do not interleave them,
// while a short running header or footer stays outside the columns. A band with
// text on one side of the gutter only, or too few lines on one side, joins the
// set across a paragraph gap at most (two text heights beyond the narrowest gap
// between lines) when the set's columns are alike in width (the narrowest at
// least half the widest): a column that runs on below a shorter one, or a
// heading level with the other column's text, is read within its column, and a
// list of short terms beside their descriptions stays a list; a band with too
// few lines on every side (a running header split over the columns) never
// joins. Within a region words on one baseline form a line, joined with single
// spaces where the extractor saw a space or the gap is wider than a fifth of
// the text height. Pure; any thread.

#include <span>
#include <string>
#include <vector>

#include "documents/pdf/pdf_word.hpp"

namespace tolvane::documents {

struct PdfLine {
    std::string text;
    // A wide vertical gap separates the line from the one read before it
    // (a paragraph break, or the gap below a running header).
    bool after_gap = false;
};

std::vector<PdfLine> reconstruct_page_lines(std::span<const PdfWord> words);

}  // namespace tolvane::documents
