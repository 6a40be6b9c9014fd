#include "audio/paragraph_audio_cleanup.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "infra/io_error.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "project/hooks.hpp"
#include "project/project_db.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

namespace {

// The ffmpeg pass leaves its input beside the final file under this name.
std::string intermediate_name(std::string_view name) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = name.find(".wav", start)) != std::string_view::npos;
         start = at + 4) {
        out.append(name.substr(start, at - start)).append(".raw.wav");
    }
    out.append(name.substr(start));
    return out;
}

// Audio names of the rows that match; null names and a failed query count as none.
template <class... Keys>
std::vector<std::string> audio_names(sqlite::Connection& db, std::string_view sql,
                                     const Keys&... keys) {
    std::vector<std::string> names;
    auto statement = db.prepare(sql);
    if (!statement || !statement->bind_all(keys...)) return names;
    for (auto step = statement->step(); step && *step == sqlite::Step::Row;
         step = statement->step()) {
        if (auto name = statement->column_optional_text(0)) names.push_back(std::move(*name));
    }
    return names;
}

// unlink rather than fs::remove: a file that is already gone must count as a failure.
std::expected<void, IoError> remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(IoError::from_errno());
    return {};
}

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
    auto db = project::open_project_db(project_id);
    if (!db) {
        print_stderr(
            fmt::format("[paragraph_audio_ops] Failed to open DB for audio cleanup ({}): {}\n",
                        file_path, db.error().display()));
        return;
    }
    const auto names = audio_names(
        *db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2",
        project_id, file_path);
    for (const std::string& name : names) {
        const fs::path path = paths::project_audio_file_path(project_id, name);
        if (auto removed = remove_file(path); !removed) {
            print_stderr(
                fmt::format("[paragraph_audio_ops] Warning: Failed to delete audio file {}: {}\n",
                            debug_quote(path.string()), removed.error().message()));
        }
        (void)remove_file(paths::project_audio_file_path(project_id, intermediate_name(name)));
    }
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
    auto db = project::open_project_db(project_id);
    if (!db) return;
    const auto names = audio_names(
        *db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1", project_id);
    for (const std::string& name : names) {
        (void)remove_file(paths::project_audio_file_path(project_id, name));
        (void)remove_file(paths::project_audio_file_path(project_id, intermediate_name(name)));
    }
}

void register_paragraph_audio_cleanup() {
    project::add_documents_removed_step(&on_documents_removed);
}

}  // namespace tolvane::audio
