#pragma once
// Writing and removing a source's rows: its chunks, their vectors and its
// bookkeeping row always change together, in one transaction. Each write
// transaction starts with BEGIN IMMEDIATE, so a writer waits (up to the busy
// timeout) for another one instead of failing midway when that one commits
// between its read and its first write.
//
// Errors: SQLite's; a failed write is rolled back and the source keeps its
// previous rows. Threads: the connection's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/sqlite.hpp"

namespace tolvane::knowledge {

// A chunk ready to store; the vector table takes 2560 floats.
struct EmbeddedChunk {
    std::string content;
    std::optional<std::string> heading_context;
    std::uint64_t char_offset = 0;
    std::vector<float> embedding;
};

// Replaces the source's chunks and vectors with `chunks` (numbered by their
// place in the list) and its bookkeeping row with `source_hash` and the
// count. An empty list leaves the source indexed with no chunks.
sqlite::SqlResult<void> insert_chunks(sqlite::Connection& db, std::string_view source_type,
                                      std::string_view source_id,
                                      const std::vector<EmbeddedChunk>& chunks,
                                      std::string_view source_hash);

// Removes every row of the source; a source that was never indexed is no error.
sqlite::SqlResult<void> delete_source(sqlite::Connection& db, std::string_view source_type,
                                      std::string_view source_id);

// As delete_source for every source of the type whose id begins with
// `prefix`, compared character for character (no pattern).
sqlite::SqlResult<void> delete_by_prefix(sqlite::Connection& db, std::string_view source_type,
                                         std::string_view prefix);

// The 4-byte little-endian floats, in order, as the vector table reads them.
std::string vector_blob(const std::vector<float>& vector);

}  // namespace tolvane::knowledge
