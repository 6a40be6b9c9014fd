#include "project/interrupted_creates.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"
#include "project/folder_sweep.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;

// A real folder (not a link) whose entries all pass `left_alone`; one with
// none must itself have gone unwritten long enough.
template <class LeftAlone>
bool holds_only(const fs::path& folder, Clock::WallTime now, LeftAlone left_alone) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    fs::directory_iterator entries(folder, error);
    if (error) return false;
    bool any = false;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error || !left_alone(entries->path())) return false;
        any = true;
    }
    if (error) return false;
    return any || is_abandoned_folder(folder, now);
}

// The database and the files SQLite keeps beside it.
bool is_database_file(const fs::path& entry, const fs::path& database) {
    const std::string name = entry.filename().string();
    const std::string database_name = database.filename().string();
    return entry.parent_path() == database.parent_path() &&
           (name == database_name || name == database_name + "-wal" ||
            name == database_name + "-shm" || name == database_name + "-journal");
}

bool is_present(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool is_interrupted_create(const std::string& project_id, Clock::WallTime now) {
    const fs::path studio = paths::project_studio_dir(project_id);
    const fs::path record = paths::project_json_path(project_id);
    const fs::path mark = create_mark_path(project_id);
    const fs::path database = paths::project_db_path(project_id);
    // A create marks the folder first and writes the record last: a database
    // beside the mark and without the record is a create that stopped; any
    // other belongs to a project, whatever became of its record.
    const bool is_unfinished = is_present(mark) && !is_present(record);
    const auto is_left_by_a_create = [&](const fs::path& entry) {
        if (entry == record || entry == mark ||
            (is_unfinished && is_database_file(entry, database)))
            return is_abandoned_file(entry, now);
        struct stat info {};
        if (::lstat(entry.c_str(), &info) != 0) return false;
        const std::string name = entry.filename().string();
        return is_stale_temporary(name, info, now, record.filename().string()) ||
               is_stale_temporary(name, info, now, mark.filename().string());
    };
    return holds_only(paths::project_dir(project_id), now, [&](const fs::path& entry) {
        return entry == studio && holds_only(studio, now, is_left_by_a_create);
    });
}

}  // namespace

fs::path create_mark_path(std::string_view project_id) {
    return paths::project_studio_dir(project_id) / "project.creating";
}

std::size_t sweep_interrupted_creates(Clock::WallTime now) {
    return remove_entries_where(
        paths::projects_dir(),
        [now](const fs::directory_entry& entry) {
            const std::string project_id = entry.path().filename().string();
            return paths::is_valid_project_id(project_id) && is_interrupted_create(project_id, now);
        },
        "an interrupted project create");
}

}  // namespace tolvane::project
