#include "imagegen/interrupted_renders.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/time_format.hpp"
#include "project/project_db.hpp"

namespace tolvane::imagegen {
namespace {

constexpr std::array<std::string_view, 3> MEDIA_TABLES = {
    "storyboard_shot_generations",
    "storyboard_shot_video_generations",
    "asset_reference_images",
};

}  // namespace

Result<std::int64_t> sweep_interrupted_renders(std::string_view project_id,
                                               std::chrono::system_clock::time_point started_at) {
    sqlite::Connection db = TRY(project::open_project_db(project_id));
    const std::string before = rfc3339_utc(started_at);
    std::int64_t changed = 0;
    for (const std::string_view table : MEDIA_TABLES) {
        TRY(db.execute("UPDATE " + std::string(table) +
                           " SET status = 'error', error_message = ?1 WHERE project_id = ?2 AND "
                           "status = 'generating' AND julianday(created_at) < julianday(?3)",
                       INTERRUPTED_MESSAGE, project_id, before));
        changed += db.changes();
    }
    return changed;
}

void sweep_all_interrupted_renders(std::chrono::system_clock::time_point started_at) {
    std::error_code error;
    std::filesystem::directory_iterator projects(paths::projects_dir(), error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : projects) {
        const std::string project_id = entry.path().filename().string();
        std::error_code exists_error;
        if (!std::filesystem::exists(paths::project_db_path(project_id), exists_error)) continue;
        auto swept = sweep_interrupted_renders(project_id, started_at);
        if (!swept) {
            log::write(log::Level::Warn, "storyboard_shot_imagegen",
                       "could not mark the interrupted renders of a project",
                       {{"project_id", project_id}, {"error", swept.error().display()}});
        } else if (*swept > 0) {
            log::write(log::Level::Info, "storyboard_shot_imagegen",
                       "marked renders interrupted by an earlier exit",
                       {{"project_id", project_id}, {"rows", *swept}});
        }
    }
}

}  // namespace tolvane::imagegen
