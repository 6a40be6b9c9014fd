#include "knowledge/indexer.hpp"

#include <fmt/format.h>

#include "embedding/blocking_task.hpp"
#include "infra/file_bytes.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/special_file.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_queries.hpp"
#include "knowledge/progress_events.hpp"
#include "knowledge/project_walk.hpp"
#include "knowledge/reindex_file.hpp"
#include "project/file_contents.hpp"

namespace tolvane::knowledge {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TARGET = "studio_lib::knowledge::indexer";
constexpr std::string_view NOT_LOADED = "Embedding pipeline not loaded";

TextResult<fs::path> project_folder(std::string_view project_id) {
    if (!paths::is_valid_project_id(project_id)) {
        return std::unexpected("Invalid project id '" + std::string(project_id) + "'");
    }
    return paths::project_dir(project_id);
}

Executor& blocking_pool(const Indexer& indexer) {
    return *indexer.loader.shelf.blocking;
}

// A document is read as the window reads it. One in UTF-16 holds a NUL in every
// other byte, which no model can embed: it is refused, named by its encoding as
// the window names it. One in an 8-bit encoding is indexed with each broken
// sequence as U+FFFD: the index only reads it, and its other words stay findable.
// A file the window's reader cannot reach (no project around it) is read as it lies.
TextResult<std::string> read_indexable_text(std::string_view project_id, std::string_view rel_path,
                                            const fs::path& path) {
    auto document = project::files::read_document(project_id, rel_path);
    if (document) return std::move(document->text);
    const auto encoding = project::files::not_utf8_encoding(document.error());
    if (encoding == "UTF-16") {
        return std::unexpected(fmt::format(
            "the file is not UTF-8 text: it looks like {}. Save it as UTF-8 in the program "
            "that made it to have it indexed.",
            *encoding));
    }
    // The window's reader refuses a named pipe itself; this read must too, as
    // opening one would wait for a writer and hold the worker.
    auto file = open_for_reading(path);
    if (!file) return std::unexpected(refusal_error(file.error(), rel_path).message());
    auto bytes = read_fd_bytes(file->get());
    if (!bytes) return std::unexpected(bytes.error().message());
    return utf8::to_lossy(*bytes);
}

// What a project run could not index, for its answer.
struct Failures {
    std::size_t count = 0;
    std::string first;

    void add(std::string_view file, std::string_view error) {
        if (count++ == 0) first = fmt::format("{}: {}", file, error);
    }
};

// A stop ends the run with the plain abort text, unless files had already failed:
// then the text says how many, so the abort never hides them.
std::string aborted(const Failures& failures, std::size_t reached, std::size_t total_files) {
    if (failures.count == 0) return std::string(INDEXING_ABORTED);
    return fmt::format("{} after {} of {} files; {} could not be indexed, first: {}",
                       INDEXING_ABORTED, reached, total_files, failures.count, failures.first);
}

TextResult<std::size_t> index_files(std::string_view project_id,
                                    const std::vector<IndexableFile>& files,
                                    embedding::EmbeddingState& state) {
    embedding::HeldModel held = embedding::hold_model(*state.model);
    if (held.model == nullptr) return std::unexpected<std::string>(std::string(NOT_LOADED));
    const StopFlags stop{*state.indexing_abort, *state.shutting_down};
    const std::size_t total_files = files.size();
    std::size_t chunks = 0;
    Failures failures;
    for (std::size_t i = 0; i < total_files; ++i) {
        const IndexableFile& file = files[i];
        if (stop.raised()) return std::unexpected(aborted(failures, i, total_files));
        emit_indexing_progress({i + 1, total_files, file.rel_path});
        auto text = read_indexable_text(project_id, file.rel_path, file.abs_path);
        if (!text) {
            log::warn(TARGET, "[indexer] skipping {}: {}", file.rel_path, text.error());
            failures.add(file.rel_path, text.error());
            continue;
        }
        auto written = reindex_file(project_id, file.rel_path, *text, *held.model, stop);
        if (!written) {
            log::warn(TARGET, "[indexer] error indexing {}: {}", file.rel_path, written.error());
            // A document the stop cut short did not fail; the run ends as aborted.
            if (!stop.raised()) failures.add(file.rel_path, written.error());
            continue;
        }
        chunks += *written;
    }
    // A stop seen inside the last document ends the run as one seen before a file would.
    if (stop.raised()) return std::unexpected(aborted(failures, total_files, total_files));
    IndexingProgress done{total_files, total_files, "done"};
    if (failures.count > 0) {
        done.skipped = failures.count;
        done.first_skipped = failures.first;
    }
    emit_indexing_progress(done);
    return chunks;
}

// The file one document's indexing reads and the source id it is stored under.
struct IndexTarget {
    fs::path path;
    std::string rel_path;  // the name as given in normal form: "./a.md" is "a.md"
};

// Past the path guard, a file is indexed only where the walk would reach it: neither
// the name given nor, through a link, the file it leads to is hidden or in ".studio".
TextResult<IndexTarget> index_target(const fs::path& folder, std::string_view file_path) {
    fs::path path = TRY(paths::resolve_project_path(folder, file_path));
    const fs::path named = fs::path(std::string(file_path)).lexically_normal();
    std::error_code base_error;
    std::error_code file_error;
    const fs::path real_folder = fs::weakly_canonical(folder, base_error);
    const fs::path real_file = fs::weakly_canonical(path, file_error);
    const bool real_hidden =
        !base_error && !file_error && !is_visible_path(real_file.lexically_relative(real_folder));
    if (!is_visible_path(named) || real_hidden) {
        return std::unexpected(
            fmt::format("Invalid path '{}': hidden files are not indexed", file_path));
    }
    return IndexTarget{std::move(path), named.generic_string()};
}

}  // namespace

TextResult<std::size_t> index_project(const Indexer& indexer, std::string_view project_id) {
    indexer.state.indexing_abort->store(false);
    TRY(embedding::ensure_loaded(indexer.state, indexer.loader));
    const fs::path folder = TRY(project_folder(project_id));
    Executor& blocking = blocking_pool(indexer);
    auto files = TRY(
        embedding::run_blocking(blocking, [folder] { return collect_indexable_files(folder); }));
    if (files.empty()) return 0;
    const std::size_t file_count = files.size();

    const std::size_t chunks = TRY(embedding::run_blocking(
        blocking, [project_id = std::string(project_id), files = std::move(files),
                   state = &indexer.state]() { return index_files(project_id, files, *state); }));
    log::info(TARGET, "[indexer] project {} indexed: {} files, {} chunks", project_id, file_count,
              chunks);
    return chunks;
}

TextResult<std::size_t> index_file(const Indexer& indexer, std::string_view project_id,
                                   std::string_view file_path) {
    const fs::path folder = TRY(project_folder(project_id));
    const IndexTarget target = TRY(index_target(folder, file_path));
    const fs::path& path = target.path;
    auto text = TRY(embedding::run_blocking(
        blocking_pool(indexer),
        [&path, &target, project_id, file_path]() -> TextResult<std::string> {
            auto read = read_indexable_text(project_id, target.rel_path, path);
            if (!read) {
                return std::unexpected(
                    fmt::format("failed to read {}: {}", file_path, read.error()));
            }
            return std::move(*read);
        }));
    indexer.state.indexing_abort->store(false);
    TRY(embedding::ensure_loaded(indexer.state, indexer.loader));

    embedding::EmbeddingState& state = indexer.state;
    const std::size_t chunks = TRY(embedding::run_blocking(
        blocking_pool(indexer),
        [&state, project_id = std::string(project_id), file_path = target.rel_path,
         text = std::move(text)]() -> TextResult<std::size_t> {
            embedding::HeldModel held = embedding::hold_model(*state.model);
            if (held.model == nullptr) return std::unexpected<std::string>(std::string(NOT_LOADED));
            return reindex_file(project_id, file_path, text, *held.model,
                                {*state.indexing_abort, *state.shutting_down});
        }));
    if (chunks > 0) {
        log::info(TARGET, "[indexer] indexed {} chunks for {}", chunks, target.rel_path);
    }
    return chunks;
}

TextResult<std::vector<SearchResult>> rag_search(const Indexer& indexer,
                                                 std::string_view project_id,
                                                 std::string_view query,
                                                 const std::optional<std::string>& source_type,
                                                 std::optional<std::size_t> top_k) {
    const std::size_t k = top_k.value_or(DEFAULT_TOP_K);
    if (trim_unicode_space(query).empty()) return std::vector<SearchResult>{};
    TRY(embedding::ensure_loaded(indexer.state, indexer.loader));

    embedding::EmbeddingState& state = indexer.state;
    return embedding::run_blocking(
        blocking_pool(indexer),
        [&state, project_id = std::string(project_id), query = std::string(query), source_type,
         k]() -> TextResult<std::vector<SearchResult>> {
            embedding::HeldModel held = embedding::hold_model(*state.model);
            if (held.model == nullptr) return std::unexpected<std::string>(std::string(NOT_LOADED));
            auto vector = held.model->embed(query, /*is_query=*/true);
            if (!vector) return std::unexpected("embedding failed: " + vector.error());
            auto db = TRY(as_text(open_knowledge_db(project_id)));
            return as_text(search_similar(db, *vector, k, source_type));
        });
}

}  // namespace tolvane::knowledge
