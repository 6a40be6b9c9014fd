/*
 * Joins a shot id and a stored file name into one relative entry and resolves it under the
 * project's shot images folder.
 */
#include "imagegen/shot_media_path.hpp"

#include <string>

#include "infra/paths.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_files.hpp"

namespace tolvane::imagegen {

Result<std::filesystem::path> shot_media_path(std::string_view project_id, std::string_view shot_id,
                                              std::string_view file_name) {
    const std::string relative = storyboard::shot_folder_entry(shot_id, file_name);
    auto joined = paths::resolve_project_path(storyboard::shot_images_dir(project_id), relative,
                                              paths::AllowStudio::Yes);
    // A refusal arrives as plain text and is wrapped here, so it reaches the caller as bad input,
    // not as an I/O failure.
    if (!joined) return std::unexpected(AppError::invalid_input(std::move(joined).error()));
    return std::move(*joined);
}

}  // namespace tolvane::imagegen
