/*
 * Builds the paths of a project's media folders and removes files from them after deletions. The
 * folder functions only join path parts, while shot_media_path and both removals also send the
 * stored name through paths::resolve_project_path. A refusal ends differently in each:
 * shot_media_path returns it as an error, remove_shot_generation_dir logs it, and
 * remove_reference_files moves on to the next name.
 */
#include "storyboard/media_files.hpp"

#include <system_error>

#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/remove_tree.hpp"
#include "storyboard/shot_files.hpp"

namespace tolvane::storyboard {

namespace fs = std::filesystem;

namespace {

// The guarded path of one entry directly or deeply inside folder; an empty
// name or one that names the folder itself gives nothing, since removing it
// would take every other entry with it.
TextResult<fs::path> entry_inside(const fs::path& folder, std::string_view name) {
    const fs::path joined = TRY(paths::resolve_project_path(folder, name, paths::AllowStudio::Yes));
    // The added empty part ends both sides in a separator, so spellings of one folder compare
    // equal: "shots", "shots/" and "shots/." all normalise to "shots/".
    if ((joined / "").lexically_normal() == (folder / "").lexically_normal()) {
        return std::unexpected(std::string("the name does not name an entry of the folder"));
    }
    return joined;
}

}  // namespace

Result<fs::path> shot_media_path(std::string_view project_id, std::string_view shot_id,
                                 std::string_view file_name) {
    const std::string relative = shot_folder_entry(shot_id, file_name);
    auto joined =
        paths::resolve_project_path(shot_images_dir(project_id), relative, paths::AllowStudio::Yes);
    if (!joined) return std::unexpected(AppError::invalid_input(std::move(joined).error()));
    return std::move(*joined);
}

fs::path shot_images_dir(std::string_view project_id) {
    return paths::project_dir(project_id) / SHOTS_FOLDER;
}

fs::path shot_image_path(std::string_view project_id, std::string_view name) {
    return shot_images_dir(project_id) / name;
}

fs::path reference_images_dir(std::string_view project_id) {
    return paths::project_studio_dir(project_id) / "storyboard" / "refs";
}

void remove_shot_generation_dir(std::string_view project_id, std::string_view shot_id) {
    const fs::path folder = shot_images_dir(project_id);
    auto warn = [&](const std::string& path, const std::string& error) {
        log::write(log::Level::Warn, "storyboard",
                   "deleted the shot but could not remove its generation directory",
                   {{"shot_id", shot_id}, {"dir", path}, {"error", error}});
    };
    auto dir = entry_inside(folder, shot_id);
    // The guard gave no path to report, so the warning shows the plain join of folder and id.
    if (!dir) return warn(shot_image_path(project_id, shot_id).string(), dir.error());
    std::error_code error;
    // symlink_status looks at the entry itself and not at a link's target, so a link whose target
    // is missing still counts as present.
    if (!fs::exists(fs::symlink_status(*dir, error))) return;
    if (const std::error_code removed = remove_tree(*dir)) warn(dir->string(), removed.message());
}

void remove_reference_files(std::string_view project_id, std::span<const std::string> names) {
    const fs::path folder = reference_images_dir(project_id);
    for (const std::string& name : names) {
        auto file = entry_inside(folder, name);
        if (!file) continue;
        std::error_code ignored;
        // The error_code overload does not throw on a file system error, so the loop goes on to
        // the remaining names.
        fs::remove(*file, ignored);
    }
}

}  // namespace tolvane::storyboard
