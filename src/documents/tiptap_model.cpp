/*
 * Joins the texts of inline nodes in two passes, the first summing sizes so the string is reserved
 * once.
 */
#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

std::string plain_text(const InlineContent& content) {
    std::size_t size = 0;
    for (const InlineNode& node : content) size += node.text.size();
    std::string text;
    text.reserve(size);
    for (const InlineNode& node : content) text += node.text;
    return text;
}

}  // namespace tolvane::project::tiptap
