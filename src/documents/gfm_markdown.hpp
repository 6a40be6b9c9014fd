#pragma once
// The one wrapper of cmark-gfm: markdown read as CommonMark with GitHub's
// table, strikethrough, autolink and task-list extensions (no other
// extension, no typographic punctuation), written back out.
//
// - CommonMark: the canonical text, "-" bullets, no line wrapping; raw HTML
//   kept as written.
// - Html: raw HTML passed through unchanged; a fenced block's language goes
//   to a `lang` attribute of its `pre` element and the rest of its info string
//   to `data-meta`; a soft line break stays a line break; no source positions.
//   A list item opened by any single mark in brackets ("[-]", "[?]") is a
//   checked task, as "[x]" is. Autolinks are relaxed: an address of any
//   scheme links, also inside brackets and braces (relaxed_autolinks).
//
// Errors: a plain text when the library gives nothing back; a sentence saying
// so when the tables would take more cells than one per byte of the markdown
// and 65,536 more (each row is made as wide as its header), refused before
// they are all made. The cost is bounded by the markdown's length, but a long
// document takes longer than a frame: not on the window's thread. Pure apart
// from the extensions' one-time registration; any thread.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::documents {

enum class GfmOutput { CommonMark, Html };

TextResult<std::string> render_gfm(std::string_view markdown, GfmOutput output);

}  // namespace tolvane::documents
