/*
 * Finds the stored image of a generation by reading its shot and file name from the database,
 * building the path, and checking the disk. A query failure is an error, whereas a missing row or
 * file is an empty result.
 */
#include "storyboard/still_file.hpp"

#include <system_error>

#include "storyboard/media_files.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

Result<std::optional<std::filesystem::path>> rendered_still_file(StoryboardDb& db,
                                                                 std::string_view project_id,
                                                                 std::string_view generation_id) {
    auto select =
        TRY(db.prepare("SELECT shot_id, image_path FROM storyboard_shot_generations\n"
                       "WHERE id = ?1 AND project_id = ?2 AND image_path IS NOT NULL"));
    TRY(select.bind_all(generation_id, project_id));
    if (TRY(select.step()) != sqlite::Step::Row) return std::nullopt;
    // The concat list and ffmpeg want absolute paths, whatever the data folder was given as.
    std::error_code error;
    // The error-code overloads report failures without throwing, so a path that cannot be resolved
    // or examined also gives none.
    const std::filesystem::path candidate = std::filesystem::absolute(
        shot_images_dir(project_id) / select.column_text(0) / select.column_text(1), error);
    // The row's status is not consulted: image_path can be stored before the render ends, so the
    // file itself decides.
    if (error || !std::filesystem::is_regular_file(candidate, error)) return std::nullopt;
    return candidate;
}

}  // namespace tolvane::storyboard
