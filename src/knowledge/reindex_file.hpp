#pragma once
// Brings one document into the project's knowledge base as a "file" source:
// an unchanged text (the stored whole-text hash matches) is skipped; any
// other is chunked (".fountain" paths, case-sensitive, by the screenplay
// chunker), each chunk embedded as a document in order, and the source's rows
// replaced by one write. Nothing is written before that write, so a stop or
// an embedding failure leaves the document's previous rows searchable. Text
// that chunks to nothing removes the source.
//
// Errors (texts): "Indexing aborted" (either flag seen before a chunk),
// "embedding failed: {}", the open's or SQLite's message.
// Threads: blocks; the caller holds the embedding model for the whole call.

#include <atomic>
#include <cstddef>
#include <string_view>

#include "embedding/embedder.hpp"
#include "infra/result.hpp"

namespace tolvane::knowledge {

inline constexpr std::string_view INDEXING_ABORTED = "Indexing aborted";

// Either flag stops the work at its next chunk.
struct StopFlags {
    const std::atomic<bool>& abort;
    const std::atomic<bool>& shutting_down;

    bool raised() const { return abort.load() || shutting_down.load(); }
};

// The number of chunks written (0 for an unchanged or empty text).
TextResult<std::size_t> reindex_file(std::string_view project_id, std::string_view file_path,
                                     std::string_view text, embedding::Embedder& model,
                                     StopFlags stop);

}  // namespace tolvane::knowledge
