// The knowledge base's command table. The database commands run on the
// calling thread but the search, which runs on the blocking pool; the
// indexer's run on threads of their own (the abort on the async pool) and
// move their work on to the blocking pool.

#include "knowledge/commands.hpp"

#include <optional>
#include <string>
#include <vector>

#include "command/on_blocking_pool.hpp"
#include "command/routed.hpp"
#include "command/size_value.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/indexer.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_queries.hpp"

namespace tolvane::knowledge {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using command::SizeValue;
using embedding::EmbeddingLoader;
using embedding::EmbeddingState;

// The search maps the whole vector file, whose size grows with the knowledge
// base: it runs on the blocking pool.
command::Deferred<TextResult<std::vector<SearchResult>>> knowledge_search(
    std::string_view project_id, std::vector<float> query_embedding,
    std::optional<std::string> source_type, std::optional<SizeValue> top_k, Runtime& runtime) {
    // The task can outlive this call, so it owns what it needs: project_id is only a view and is
    // copied into a string, and the vector and the filter are moved in. A missing top_k becomes
    // DEFAULT_TOP_K here, before the task is queued.
    return command::on_blocking_pool(
        runtime,
        [project = std::string(project_id), query = std::move(query_embedding),
         source_type = std::move(source_type),
         top_k = top_k ? top_k->value : DEFAULT_TOP_K]() -> TextResult<std::vector<SearchResult>> {
            // Opened inside the task, so the connection is created, used and closed on the one
            // pool thread that runs the search.
            auto db = TRY(as_text(open_knowledge_db(project)));
            return as_text(search_similar(db, query, top_k, source_type));
        });
}

// Opens a connection for this one call and closes it on return. Success doesn't prove that rows
// existed, since a source that was never indexed is no error. index_delete_file ends here too.
TextResult<void> knowledge_delete_source(std::string_view project_id, std::string_view source_type,
                                         std::string_view source_id) {
    auto db = TRY(as_text(open_knowledge_db(project_id)));
    return as_text(delete_source(db, source_type, source_id));
}

// A failure to open is handed on as it is, while the query's own error passes through
// in_sqlite_words. The query gets the database's path beside the open connection. The namespace
// must be spelled out in the call, or the name would find this command instead.
KindedResult<KnowledgeStats> knowledge_stats(std::string_view project_id) {
    auto db = TRY(open_knowledge_db(project_id));
    return in_sqlite_words(knowledge::knowledge_stats(db, paths::knowledge_db_path(project_id)));
}

KindedResult<void> knowledge_reset(std::string_view project_id) {
    auto db = TRY(open_knowledge_db(project_id));
    return in_sqlite_words(reset_knowledge(db));
}

// A file removed from the project leaves the knowledge base under the id it was indexed by.
TextResult<void> index_delete_file(std::string_view project_id, std::string_view file_path) {
    // The path is passed on exactly as given. index_file stores its rows under the normal form, so
    // "./notes/a.md" was indexed as "notes/a.md", and that is the id to give here.
    return knowledge_delete_source(project_id, FILE_SOURCE, file_path);
}

// Returns the number of chunks written for the file. The calling thread waits through the read,
// the loading of the model and the writing. An abort requested before the file has been read is
// forgotten, because the indexer lowers the flag after that read.
TextResult<SizeValue> index_file(std::string_view project_id, std::string_view file_path,
                                 EmbeddingState& state, EmbeddingLoader& loader) {
    return SizeValue{TRY(knowledge::index_file({state, loader}, project_id, file_path))};
}

// Returns the chunks written over the whole run, 0 when the project has no indexable files. A file
// that can't be read or indexed is skipped and reported in the last progress event, so it doesn't
// turn the answer into an error; a stop does.
TextResult<SizeValue> index_project(std::string_view project_id, EmbeddingState& state,
                                    EmbeddingLoader& loader) {
    return SizeValue{TRY(knowledge::index_project({state, loader}, project_id))};
}

// Takes the query as text and embeds it with the loaded model, where knowledge_search expects a
// finished vector. A query of white space alone gives an empty list without loading the model.
TextResult<std::vector<SearchResult>> rag_search(std::string_view project_id,
                                                 std::string_view query,
                                                 std::optional<std::string> source_type,
                                                 std::optional<SizeValue> top_k,
                                                 EmbeddingState& state, EmbeddingLoader& loader) {
    // Left empty when the caller gave no top_k, so that the indexer picks DEFAULT_TOP_K. An
    // explicit 0 is passed on as 0.
    std::optional<std::size_t> k;
    if (top_k) k = top_k->value;
    return knowledge::rag_search({state, loader}, project_id, query, source_type, k);
}

// Only raises the flag and returns at once, so a run may still be working when this answers. The
// run looks at the flag before each file and passes it down into the file's reindexing. Files it
// has already finished keep their new rows. The next index_project or index_file lowers the flag
// again, so an abort with nothing running doesn't stop a later run.
TextResult<void> abort_indexing(EmbeddingState& state) {
    log::info("embedding", "abort_indexing requested");
    state.indexing_abort->store(true);
    return {};
}

// Each list of names follows the parameters of its function in order, so a parameter added or
// moved there must be added or moved here. Names wrapped in managed stand for the runtime, state
// and loader references, the others for the caller's arguments.
constexpr command::Command COMMANDS[] = {
    routed<&abort_indexing>(
        220, "abort_indexing", Mode::Async,
        " Abort any in-flight indexing at the next chunk/file boundary. Safe to call anytime.",
        {managed("state")}),
    routed<&knowledge_search>(
        221, "knowledge_search", Mode::Async, "",
        {"project_id", "query_embedding", "source_type", "top_k", managed("runtime")}),
    routed<&knowledge_delete_source>(222, "knowledge_delete_source", Mode::Sync, "",
                                     {"project_id", "source_type", "source_id"}),
    routed<&knowledge_stats>(223, "knowledge_stats", Mode::Sync, "", {"project_id"}),
    routed<&knowledge_reset>(224, "knowledge_reset", Mode::Sync, "", {"project_id"}),
    routed<&index_file>(225, "index_file", Mode::Waiting,
                        " Index a single file. Called after file save or on-demand.",
                        {"project_id", "file_path", managed("state"), managed("loader")}),
    routed<&index_project>(226, "index_project", Mode::Waiting,
                           " Bulk-index all .md/.txt/.fountain files in a project.",
                           {"project_id", managed("state"), managed("loader")}),
    routed<&index_delete_file>(227, "index_delete_file", Mode::Sync,
                               " Delete index data for a file that was removed from the project.",
                               {"project_id", "file_path"}),
    routed<&rag_search>(
        228, "rag_search", Mode::Waiting,
        " Embed a query and search the knowledge base. Returns ranked results.",
        {"project_id", "query", "source_type", "top_k", managed("state"), managed("loader")}),
};

}  // namespace

// The span points at the static table, so it stays valid for the life of the program.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::knowledge
