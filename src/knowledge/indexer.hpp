#pragma once
// The knowledge indexer's work behind its commands: indexing a whole project
// (with progress), one file, and the search by a query text. Each call first
// makes sure the embedding model is loaded, then runs as one task on the
// blocking pool that holds the model slot for the whole task, so runs take
// turns on the model and an unload waits for them.
//
// A run stops at its next boundary (before a file, before a chunk) once the
// indexing abort flag or the shutting-down flag is up; a document's rows are
// written only when all of it is embedded, so a stopped document keeps its
// previous rows.
//
// Errors (texts): loading's (embedding/load_on_demand.hpp), unchanged;
// "Invalid project id '{id}'"; "Embedding pipeline not loaded";
// "Indexing aborted" (for a project run in which files had failed before
// the stop, "Indexing aborted after {i} of {n} files; {k} could not be
// indexed, first: {file}: {error}"); the walk's, the path guard's, "failed to read {}: {}"
// (a file in UTF-16: "the file is not UTF-8 text: it looks like UTF-16. Save it as UTF-8
// in the program that made it to have it indexed.", also a project run's skip reason),
// "embedding failed: {}", the database's; the blocking-task failure.
// Threads: any but the main thread and a thread of the loader's executor.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/result.hpp"
#include "knowledge/records.hpp"

namespace tolvane::knowledge {

inline constexpr std::size_t DEFAULT_TOP_K = 5;

struct Indexer {
    embedding::EmbeddingState& state;
    const embedding::EmbeddingLoader& loader;
};

// Every document the project walk lists, in its order, with one
// "indexing:progress" event before each file and one "done" event at the
// end of a run that was not stopped. A file that cannot be read or indexed is
// logged and skipped; the "done" event counts the skipped files and says why
// the first one was. Answers the chunks written.
TextResult<std::size_t> index_project(const Indexer& indexer, std::string_view project_id);

// One project-relative file, stored under its name in normal form; hidden
// ones and `.studio` refused, also where a link leads there; no events.
TextResult<std::size_t> index_file(const Indexer& indexer, std::string_view project_id,
                                   std::string_view file_path);

// The chunks nearest to the query, nearest first; a blank query answers
// nothing without loading the model.
TextResult<std::vector<SearchResult>> rag_search(const Indexer& indexer,
                                                 std::string_view project_id,
                                                 std::string_view query,
                                                 const std::optional<std::string>& source_type,
                                                 std::optional<std::size_t> top_k);

}  // namespace tolvane::knowledge
