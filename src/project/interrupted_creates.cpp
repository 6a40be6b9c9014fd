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

// A real folder (not a link) whose entries all pass `keep`, and that has one at least.
template <class Keep>
bool holds_only(const fs::path& folder, Keep keep) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    fs::directory_iterator entries(folder, error);
    if (error) return false;
    bool any = false;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error || !keep(entries->path())) return false;
        any = true;
    }
    return any && !error;
}

bool is_interrupted_create(const std::string& project_id, Clock::WallTime now) {
    const fs::path studio = paths::project_studio_dir(project_id);
    const std::string record = paths::project_json_path(project_id).filename().string();
    return holds_only(paths::project_dir(project_id),
                      [&](const fs::path& entry) { return entry == studio; }) &&
           holds_only(studio, [&](const fs::path& entry) {
               struct stat info {};
               return ::lstat(entry.c_str(), &info) == 0 &&
                      is_stale_temporary(entry.filename().string(), info, now, record);
           });
}

}  // namespace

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
