#pragma once
// One line of inline markdown to TipTap text nodes with marks: bold, italic,
// strike, code, highlight, underline ("<u>…</u>") and links. Markers pair up
// wherever they stand (inside words too) and a backslash escapes nothing; any
// HTML other than "<u>" stays literal text. Link targets are taken as written,
// never touched by the emphasis passes, and kept only when
// is_allowed_link_target accepts them (otherwise the text stays unlinked).
// Inline images stay text.
//
// Pure, never fails, any thread; the patterns are compiled once per process.

#include <span>
#include <string>
#include <string_view>

#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

// The text nodes of one line; empty for an empty text.
InlineContent inline_to_tiptap(std::string_view text);

// The paragraph of one line; without content when the line yields no node.
Paragraph paragraph_from_markdown(std::string_view text);

// Puts the shielded texts back in place of their U+0000 index U+0000
// placeholders (an index that names none inserts nothing, a lone U+0000 is
// dropped), then turns "&lt;" into "<" and "&gt;" into ">".
std::string restore_inline_text(std::string_view text, std::span<const std::string> saved);

}  // namespace tolvane::project::tiptap
