#pragma once
// The knowledge search of a chat send: the question embedded as a query, the
// 30 nearest chunks of the project's knowledge base over every source type,
// then at most 3 document chunks and at most 2 Q&A memories of this
// conversation (a memory of another conversation, or any memory in a new
// one, is dropped), merged nearest first with documents ahead at equal
// distance.
//
// Errors (texts): "Embedding pipeline not loaded" (the slot is empty),
// "embedding failed: {}", the database's. Threads: blocks; runs on the
// blocking pool and holds the model slot for the whole search.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding_state.hpp"
#include "infra/result.hpp"
#include "knowledge/records.hpp"

namespace tolvane::chat {

inline constexpr std::uint64_t NEIGHBOURS_ASKED = 30;
inline constexpr std::size_t DOCUMENT_CHUNKS_KEPT = 3;
inline constexpr std::size_t MEMORY_CHUNKS_KEPT = 2;

TextResult<std::vector<knowledge::SearchResult>> retrieve_chunks_blocking(
    std::string_view query, std::string_view project_id,
    const std::optional<std::string>& conversation_id, embedding::ModelSlot& slot);

}  // namespace tolvane::chat
