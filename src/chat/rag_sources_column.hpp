#pragma once
// The rag_sources column of the messages table: a message's sources as the
// compact JSON array of their interface form, or NULL for none.
// Neither direction fails: a list that is empty is stored as NULL, and stored
// text that does not read back as a list of sources counts as no sources.

#include <optional>
#include <string>
#include <vector>

#include "chat_records/records.hpp"

namespace tolvane::chat {

// The column's text; none (NULL) for an empty list.
std::optional<std::string> rag_sources_text(const std::vector<RagSource>& sources);

// The sources the column holds; none for NULL and for text that is not a JSON
// array of sources (white space around it allowed).
std::optional<std::vector<RagSource>> read_rag_sources(const std::optional<std::string>& text);

}  // namespace tolvane::chat
