#pragma once
// Writes converted blocks as the TipTap document's JSON text, compact and
// with every object's keys in ascending byte order: the same bytes that
// json::write_compact gives for the same document as a value.
//
// Never fails; any thread.

#include <string>
#include <vector>

#include "documents/paragraph_carry.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

struct WrittenDocument {
    std::string json;                          // {"content":[…],"type":"doc"}
    std::vector<SidecarParagraph> paragraphs;  // its addressable paragraphs
};

// Paragraphs take their ids from `ids` in document order. `source_size`, the
// markdown's length, only sizes the text buffer up front.
WrittenDocument write_tiptap_document(const std::vector<Block>& blocks, ParagraphIdAssigner& ids,
                                      std::size_t source_size);

// The JSON array of the nodes, for callers that show inline content alone.
std::string inline_content_json(const InlineContent& content);

}  // namespace tolvane::project::tiptap
