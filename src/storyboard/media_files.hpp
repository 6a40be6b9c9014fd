#pragma once
// The storyboard's media folders inside a project's .studio folder, and the
// removals that follow a committed deletion. Stored names are joined onto a
// folder only through the path guard, so a name such as "../x" or a link
// leading out of the folder never reaches the file system.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::storyboard {

// .studio/storyboard/shots: shot stills, their thumbnails and the clips with
// their posters. Computed only; nothing is checked or created.
std::filesystem::path shot_images_dir(std::string_view project_id);
// shot_images_dir joined with name (the shot id names a shot's own folder).
std::filesystem::path shot_image_path(std::string_view project_id, std::string_view name);
// .studio/storyboard/refs: reference images, named by their image_path.
std::filesystem::path reference_images_dir(std::string_view project_id);

// The path of one file of a shot's folder (a still, a thumbnail, a clip, a
// poster) from the names a row stores, joined through the path guard.
// Errors: InvalidInput with the guard's refusal. Creates nothing.
Result<std::filesystem::path> shot_media_path(std::string_view project_id, std::string_view shot_id,
                                              std::string_view file_name);

// Removes the shot's generation folder with everything in it when something
// is there. A failure (or a name the guard refuses) is logged as a warning
// with target "storyboard" and otherwise ignored: the shot is already gone.
void remove_shot_generation_dir(std::string_view project_id, std::string_view shot_id);

// Removes each named file of the project's reference-images folder; a file
// that is missing, cannot be removed or is refused by the guard is skipped.
void remove_reference_files(std::string_view project_id, std::span<const std::string> names);

}  // namespace tolvane::storyboard
