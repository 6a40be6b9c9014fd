#pragma once
// The reading side of the knowledge database and its emptying: the nearest
// chunks to a query vector, every chunk's text, the counts, the statistics
// and the reset.
//
// Errors: SQLite's, or the vector extension's for a query vector whose
// length is not 2560 or a k it refuses. Threads: the connection's.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "infra/sqlite.hpp"
#include "knowledge/records.hpp"

namespace tolvane::knowledge {

// The k nearest chunks, nearest first. The extension picks the k nearest
// among all chunks before the type filter applies, so a filtered search may
// answer fewer than k although more chunks of that type exist.
sqlite::SqlResult<std::vector<SearchResult>> search_similar(
    sqlite::Connection& db, const std::vector<float>& query, std::uint64_t k,
    const std::optional<std::string_view>& source_type);

// Where reading every chunk's text failed: preparing the query, or stepping to
// the next row (the rows before it were handed over already).
enum class ChunkTextsStage { Query, Rows };
struct ChunkTextsFailure {
    ChunkTextsStage stage;
    SqliteError error;
};

// Hands the text of every chunk to `each`, in the table's order; a value that
// is not text is skipped. Reads the content column alone.
std::expected<void, ChunkTextsFailure> for_each_chunk_text(
    sqlite::Connection& db, const std::function<void(std::string_view text)>& each);

sqlite::SqlResult<std::int64_t> count_chunks_by_type(sqlite::Connection& db,
                                                     std::string_view source_type);
sqlite::SqlResult<std::int64_t> count_sources_by_type(sqlite::Connection& db,
                                                      std::string_view source_type);
// The rows of the vector table, one a chunk that has its vector.
sqlite::SqlResult<std::int64_t> count_vectors(sqlite::Connection& db);

// The counts, and the size of the database file at `db_file` (0 when it
// cannot be read; the write-ahead log is not counted).
sqlite::SqlResult<KnowledgeStats> knowledge_stats(sqlite::Connection& db,
                                                  const std::filesystem::path& db_file);

// Empties the three tables in one transaction; the file and its schema stay.
sqlite::SqlResult<void> reset_knowledge(sqlite::Connection& db);

}  // namespace tolvane::knowledge
