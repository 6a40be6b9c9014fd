#pragma once
// Internal to markdown_to_tiptap: a top-level paragraph whose markdown says the
// same as its previous sidecar node keeps that whole node, so that what
// markdown cannot hold (a text colour, a highlight's colour, a link's target)
// survives a rebuild after another program changed some other paragraph.
// "The same" is the text, the hard breaks and the marks markdown writes (bold,
// italic, strike, code, underline, highlight, and links with their href); a
// change of any of them by the other program wins over the previous node.
//
// Never fails; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

// The previous node's JSON text with its id set to `id`, written as
// json::write_compact writes it; none when the markdown says something else of
// the paragraph or the node does not parse.
std::optional<std::string> kept_paragraph_json(const Paragraph& converted,
                                               std::string_view previous_node, std::string_view id);

}  // namespace tolvane::project::tiptap
