#pragma once
// The line-break normalisation of prose before it is cut into blocks: each
// source line of plain prose becomes a paragraph of its own (two line feeds),
// while headings, quotes, rules, fences, images and blank lines keep single
// line feeds. Pure; any thread.

#include <string>
#include <string_view>

namespace tolvane::export_::pdf {

std::string normalize_line_breaks(std::string_view text);

}  // namespace tolvane::export_::pdf
