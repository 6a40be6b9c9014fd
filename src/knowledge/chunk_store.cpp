/*
 * Stores a source's text chunks with their embedding vectors in SQLite, and removes them again. A
 * chunk is a row in `doc_chunks`, its vector a row in `doc_chunks_vec` whose rowid is the chunk's
 * id, and `index_metadata` keeps a summary per source. Inserting first deletes the source's old
 * chunks, so it replaces instead of adding. Each public write runs in one immediate transaction,
 * so the three tables change together.
 */
#include "knowledge/chunk_store.hpp"

#include <bit>
#include <chrono>
#include <cstring>

#include "infra/time_format.hpp"
#include "knowledge/knowledge_db.hpp"

namespace tolvane::knowledge {
namespace {

using sqlite::Connection;
using sqlite::SqlResult;

static_assert(std::endian::native == std::endian::little,
              "the vector table reads little-endian floats as they lie in memory");

// The three statements must select the same rows and take the source type as ?1 and the key as ?2,
// since the deletion code binds them alike for both matches.
struct SourceMatch {
    // The condition on the source: its id exactly, or its id's beginning.
    std::string_view select;
    std::string_view delete_chunks;
    std::string_view delete_metadata;
};

constexpr SourceMatch EXACT{"SELECT id FROM doc_chunks WHERE source_type = ?1 AND source_id = ?2",
                            "DELETE FROM doc_chunks WHERE source_type = ?1 AND source_id = ?2",
                            "DELETE FROM index_metadata WHERE source_type = ?1 AND source_id = ?2"};

// Comparing with `substr` instead of LIKE keeps % and _ in a key literal and the match
// case-sensitive. The key "a/1" matches "a/1" and "a/10" alike, and an empty key matches every
// source of the type.
constexpr SourceMatch PREFIX{
    "SELECT id FROM doc_chunks WHERE source_type = ?1 "
    "AND substr(source_id, 1, length(?2)) = ?2",
    "DELETE FROM doc_chunks WHERE source_type = ?1 AND substr(source_id, 1, length(?2)) = ?2",
    "DELETE FROM index_metadata WHERE source_type = ?1 "
    "AND substr(source_id, 1, length(?2)) = ?2"};

// The vectors go first, found through their chunks' ids.
SqlResult<void> delete_chunks_and_vectors(Connection& db, const SourceMatch& match,
                                          std::string_view source_type, std::string_view key) {
    // Ids are collected first, and the block ends the select statement before any row is deleted.
    std::vector<std::int64_t> ids;
    {
        auto select = TRY(db.prepare(match.select));
        TRY(select.bind_all(source_type, key));
        while (TRY(select.step()) == sqlite::Step::Row) ids.push_back(select.column_int64(0));
    }
    auto remove_vector = TRY(db.prepare("DELETE FROM doc_chunks_vec WHERE rowid = ?1"));
    for (const std::int64_t id : ids) {
        TRY(remove_vector.bind(1, id));
        TRY(remove_vector.run());
        TRY(remove_vector.reset());
    }
    // Chunk rows go last, because their ids are the only link to the vectors.
    return db.execute(match.delete_chunks, source_type, key);
}

SqlResult<void> delete_matching(Connection& db, const SourceMatch& match,
                                std::string_view source_type, std::string_view key) {
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    TRY(delete_chunks_and_vectors(db, match, source_type, key));
    TRY(db.execute(match.delete_metadata, source_type, key));
    return transaction.commit();
}

}  // namespace

// Copies the floats in memory order, four bytes each: three floats give a 12-byte blob.
std::string vector_blob(const std::vector<float>& vector) {
    std::string bytes(vector.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), vector.data(), bytes.size());
    return bytes;
}

SqlResult<void> insert_chunks(Connection& db, std::string_view source_type,
                              std::string_view source_id, const std::vector<EmbeddedChunk>& chunks,
                              std::string_view source_hash) {
    // One timestamp serves all chunks and the metadata row of this call.
    const std::string now = rfc3339_utc(std::chrono::system_clock::now());
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // An empty `chunks` therefore clears the source and still records it, with a chunk count of 0.
    TRY(delete_chunks_and_vectors(db, EXACT, source_type, source_id));

    auto insert_chunk =
        TRY(db.prepare("INSERT INTO doc_chunks (source_type, source_id, chunk_index, content, "
                       "heading_context, char_offset, content_hash, created_at, updated_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    auto insert_vector =
        TRY(db.prepare("INSERT INTO doc_chunks_vec (rowid, embedding) VALUES (?1, ?2)"));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const EmbeddedChunk& chunk = chunks[i];
        TRY(insert_chunk.bind_all(source_type, source_id, static_cast<std::int32_t>(i),
                                  chunk.content, chunk.heading_context,
                                  static_cast<std::int64_t>(chunk.char_offset),
                                  content_hash(chunk.content), now, now));
        TRY(insert_chunk.run());
        TRY(insert_chunk.reset());
        // The blob is a named local so that its bytes outlive the run of the statement they are
        // bound to.
        const std::string blob = vector_blob(chunk.embedding);
        // The rowid must be read before the vector insert runs, as it has to be the one of the
        // chunk just inserted.
        TRY(insert_vector.bind(1, db.last_insert_rowid()));
        TRY(insert_vector.bind_blob(2, blob.data(), blob.size()));
        TRY(insert_vector.run());
        TRY(insert_vector.reset());
    }
    // The earlier deletion leaves the old metadata row in place, so this has to replace it.
    TRY(db.execute(
        "INSERT OR REPLACE INTO index_metadata "
        "(source_type, source_id, last_indexed_at, content_hash, chunk_count) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        source_type, source_id, now, source_hash, static_cast<std::int32_t>(chunks.size())));
    return transaction.commit();
}

SqlResult<void> delete_source(Connection& db, std::string_view source_type,
                              std::string_view source_id) {
    return delete_matching(db, EXACT, source_type, source_id);
}

SqlResult<void> delete_by_prefix(Connection& db, std::string_view source_type,
                                 std::string_view prefix) {
    return delete_matching(db, PREFIX, source_type, prefix);
}

}  // namespace tolvane::knowledge
