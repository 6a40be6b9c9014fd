/*
 * Runs SQL over a connection the caller has opened and turns the rows into records, counts or
 * callbacks. The plain counts share one helper, and the statistics are put together from several
 * such counts plus the file's size on disk. SQLite failures go back to the caller as results; the
 * walk over the chunk texts also says at which stage it failed.
 */
#include "knowledge/knowledge_queries.hpp"

#include <system_error>

#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"

namespace tolvane::knowledge {
namespace {

using sqlite::Connection;
using sqlite::SqlResult;

// The join takes a vector's text from the chunk row with the same id, so a vector without a chunk
// row never appears as a hit. The text ends in a space because further clauses are appended to it.
constexpr std::string_view SEARCH =
    "SELECT c.source_type, c.source_id, c.chunk_index, c.content, "
    "c.heading_context, v.distance, c.char_offset "
    "FROM doc_chunks_vec v "
    "JOIN doc_chunks c ON c.id = v.rowid "
    "WHERE v.embedding MATCH ?1 "
    "AND k = ?2 ";
// Placeholder 3 exists only when this clause is appended, so the bind of 3 must stay under the
// same condition as the append.
constexpr std::string_view OF_TYPE = "AND c.source_type = ?3 ";
constexpr std::string_view NEAREST_FIRST = "ORDER BY v.distance";

// `sql` must be a COUNT without GROUP BY: that yields exactly one row even on an empty table, so
// the column is read without looking at what the step returned. Pass a source type only when the
// text has a ?1.
SqlResult<std::int64_t> single_count(Connection& db, std::string_view sql,
                                     std::optional<std::string_view> source_type) {
    auto statement = TRY(db.prepare(sql));
    if (source_type) TRY(statement.bind(1, *source_type));
    TRY(statement.step());
    return statement.column_int64(0);
}

// Without the clamp a negative count would wrap when cast: -1 would become 18446744073709551615.
std::uint64_t unsigned_count(std::int64_t count) {
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

}  // namespace

SqlResult<std::vector<SearchResult>> search_similar(
    Connection& db, const std::vector<float>& query, std::uint64_t k,
    const std::optional<std::string_view>& source_type) {
    std::string sql(SEARCH);
    if (source_type) sql += OF_TYPE;
    sql += NEAREST_FIRST;
    auto statement = TRY(db.prepare(sql));
    // Held in a named local so that its bytes stay alive through every step below.
    const std::string blob = vector_blob(query);
    TRY(statement.bind_blob(1, blob.data(), blob.size()));
    TRY(statement.bind(2, static_cast<std::int64_t>(k)));
    if (source_type) TRY(statement.bind(3, *source_type));
    std::vector<SearchResult> results;
    while (TRY(statement.step()) == sqlite::Step::Row) {
        results.push_back({.source_type = statement.column_text(0),
                           .source_id = statement.column_text(1),
                           .chunk_index = static_cast<std::int32_t>(statement.column_int64(2)),
                           .content = statement.column_text(3),
                           .heading_context = statement.column_optional_text(4),
                           .distance = statement.column_double(5),
                           .char_offset = statement.column_int64(6)});
    }
    return results;
}

std::expected<void, ChunkTextsFailure> for_each_chunk_text(
    Connection& db, const std::function<void(std::string_view text)>& each) {
    // Checked by hand rather than with TRY, because the failure has to carry its stage as well as
    // SQLite's error.
    auto query = db.prepare("SELECT content FROM doc_chunks");
    if (!query) return std::unexpected(ChunkTextsFailure{ChunkTextsStage::Query, query.error()});
    for (;;) {
        auto step = query->step();
        if (!step) return std::unexpected(ChunkTextsFailure{ChunkTextsStage::Rows, step.error()});
        if (*step == sqlite::Step::Done) return {};
        // The column is declared TEXT, yet SQLite would still store a blob in it, hence the check.
        // The type is asked first, since reading a value as text can convert it.
        if (query->column_type(0) == sqlite::ColumnType::Text) each(query->column_text(0));
    }
}

SqlResult<std::int64_t> count_chunks_by_type(Connection& db, std::string_view source_type) {
    return single_count(db, "SELECT COUNT(*) FROM doc_chunks WHERE source_type = ?1", source_type);
}

// Counts bookkeeping rows, not chunks: a file of 40 chunks adds one here and 40 to
// count_chunks_by_type.
SqlResult<std::int64_t> count_sources_by_type(Connection& db, std::string_view source_type) {
    return single_count(
        db, "SELECT COUNT(DISTINCT source_id) FROM index_metadata WHERE source_type = ?1",
        source_type);
}

SqlResult<std::int64_t> count_vectors(Connection& db) {
    return single_count(db, "SELECT COUNT(*) FROM doc_chunks_vec", std::nullopt);
}

SqlResult<KnowledgeStats> knowledge_stats(Connection& db, const std::filesystem::path& db_file) {
    KnowledgeStats stats;
    stats.total_chunks =
        unsigned_count(TRY(single_count(db, "SELECT COUNT(*) FROM doc_chunks", std::nullopt)));
    // The error_code overload does not throw; on failure it returns the largest uintmax_t, which
    // must not reach the statistics as a size.
    std::error_code unreadable;
    const std::uintmax_t size = std::filesystem::file_size(db_file, unreadable);
    stats.db_size_bytes = unreadable ? 0 : size;
    stats.file_chunks = unsigned_count(TRY(count_chunks_by_type(db, FILE_SOURCE)));
    stats.chat_chunks = unsigned_count(TRY(count_chunks_by_type(db, CHAT_SOURCE)));
    stats.research_chunks = unsigned_count(TRY(count_chunks_by_type(db, RESEARCH_SOURCE)));
    stats.file_count = unsigned_count(TRY(count_sources_by_type(db, FILE_SOURCE)));
    stats.conversation_count = unsigned_count(TRY(count_sources_by_type(db, CHAT_SOURCE)));
    return stats;
}

SqlResult<void> reset_knowledge(Connection& db) {
    // An immediate transaction takes the write lock up front, so waiting for another writer
    // happens here and not between the deletes. A failed delete returns before the commit.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    TRY(db.exec("DELETE FROM doc_chunks_vec; DELETE FROM doc_chunks; DELETE FROM index_metadata;"));
    return transaction.commit();
}

}  // namespace tolvane::knowledge
