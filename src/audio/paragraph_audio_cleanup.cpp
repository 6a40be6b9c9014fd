/*
 * Deletes narration audio in answer to the project store's removal notice, which
 * on_documents_removed routes by scope. Removing single documents deletes files and then rows,
 * sparing files that other documents name; removing a whole project deletes files and leaves the
 * rows. Failures never reach the notifier.
 */
#include "audio/paragraph_audio_cleanup.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "audio/narration_rows.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "infra/io_error.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "project/hooks.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

namespace {

void print_stderr(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

void on_documents_removed(const project::DocumentsRemoved& removed) {
    if (removed.scope == project::RemovalScope::WholeProject) {
        delete_project_paragraph_audio_files(removed.project_id);
        return;
    }
    for (const std::string& file_path : removed.file_paths) {
        delete_file_paragraph_audio(removed.project_id, file_path);
    }
}

}  // namespace

void delete_file_paragraph_audio(std::string_view project_id, std::string_view file_path) {
    auto db = open_audio_db(project_id);
    if (!db) {
        print_stderr(
            fmt::format("[paragraph_audio_ops] Failed to open DB for audio cleanup ({}): {}\n",
                        file_path, db.error().display()));
        return;
    }
    // The rows are the sole record of which files belong to the document, so the names are
    // collected before the delete at the end.
    const auto names = audio_names(
        *db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2",
        project_id, file_path);
    // A file another document's row still names stays (databases from before
    // narration files were named by row share names across documents).
    const auto in_use = audio_paths(
        project_id,
        audio_names(*db,
                    "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1 AND "
                    "file_path <> ?2",
                    project_id, file_path));
    for (const std::string& name : names) {
        const fs::path path = paths::project_audio_file_path(project_id, name);
        // Skipping here also spares the raw intermediate, whose name derives from the same shared
        // name.
        if (in_use.contains(path)) continue;
        // A final file that is already missing is reported too, because remove_existing_file
        // counts it as a failure. The raw file below is tried without a report.
        if (auto removed = remove_existing_file(path); !removed) {
            print_stderr(
                fmt::format("[paragraph_audio_ops] Warning: Failed to delete audio file {}: {}\n",
                            debug_quote(path.string()), removed.error().message()));
        }
        (void)remove_existing_file(
            paths::project_audio_file_path(project_id, raw_audio_file_name(name)));
    }
    // Runs even when some files could not be removed. Such a file then stays in the folder with no
    // row of this document naming it.
    if (auto deleted =
            db->execute("DELETE FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2",
                        project_id, file_path);
        !deleted) {
        print_stderr(fmt::format(
            "[paragraph_audio_ops] Warning: Failed to delete audio DB records for {}: {}\n",
            file_path, deleted.error().message));
    }
}

void delete_project_paragraph_audio_files(std::string_view project_id) {
    auto db = open_audio_db(project_id);
    if (!db) return;
    // The in-use set is empty: the whole project is going, so a file shared between its documents
    // needs no sparing.
    for (const std::string& name : project_narration_files(*db, project_id))
        remove_narration_files(project_id, name, {});
}

void register_paragraph_audio_cleanup() {
    project::add_documents_removed_step(&on_documents_removed);
}

}  // namespace tolvane::audio
