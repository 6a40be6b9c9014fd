/*
 * Opens the database, compares the text's hash with the stored one, and only for a changed text
 * goes on to chunk, embed and write. The vectors are gathered in memory first, so the slow
 * embedding runs before the write begins.
 */
#include "knowledge/reindex_file.hpp"

#include <optional>
#include <string>
#include <vector>

#include "knowledge/chunk_store.hpp"
#include "knowledge/chunker.hpp"
#include "knowledge/knowledge_db.hpp"

namespace tolvane::knowledge {
namespace {

// A failed lookup reads as a file that was never indexed.
std::optional<std::string> stored_hash(sqlite::Connection& db, std::string_view file_path) {
    auto lookup = db.prepare(
        "SELECT content_hash FROM index_metadata WHERE source_type = ?1 AND source_id = ?2");
    if (!lookup || !lookup->bind_all(FILE_SOURCE, file_path)) return std::nullopt;
    auto row = lookup->step();
    if (!row || *row != sqlite::Step::Row) return std::nullopt;
    return lookup->column_text(0);
}

}  // namespace

TextResult<std::size_t> reindex_file(std::string_view project_id, std::string_view file_path,
                                     std::string_view text, embedding::Embedder& model,
                                     StopFlags stop) {
    auto db = TRY(as_text(open_knowledge_db(project_id)));
    const std::string hash = content_hash(text);
    // An empty optional equals no string, so a file without a stored hash goes on to be indexed.
    if (stored_hash(db, file_path) == hash) return 0;

    const std::vector<DocChunk> chunks =
        file_path.ends_with(".fountain") ? chunk_fountain(text) : chunk_markdown(text);
    // Without the delete, chunks of an earlier text would stay searchable after the file was
    // emptied.
    if (chunks.empty()) {
        TRY(as_text(delete_source(db, FILE_SOURCE, file_path)));
        return 0;
    }
    std::vector<EmbeddedChunk> embedded;
    embedded.reserve(chunks.size());
    for (const DocChunk& chunk : chunks) {
        // Checked before each chunk but not after the last: a stop raised while the last one is
        // embedded still lets the document be written.
        if (stop.raised()) return std::unexpected<std::string>(std::string(INDEXING_ABORTED));
        auto vector = model.embed(chunk.content, /*is_query=*/false);
        if (!vector) return std::unexpected("embedding failed: " + vector.error());
        embedded.push_back(
            {chunk.content, chunk.heading_context, chunk.char_offset, std::move(*vector)});
    }
    TRY(as_text(insert_chunks(db, FILE_SOURCE, file_path, embedded, hash)));
    return embedded.size();
}

}  // namespace tolvane::knowledge
