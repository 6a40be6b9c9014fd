#pragma once
// A stored generation row of a shot as the shot listing answers it (the record
// is shared with the sidecar).

#include <string_view>

#include <filesystem>

#include "mcp_wire/records/shot_generation.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::mcp_socket {

// The image path is shot_images_dir(project_id) / shot_id / image_path: a
// stored absolute path comes out unchanged and an empty one as the shot's
// folder with a trailing "/". The file system is not consulted, so a row
// still generating already names the file its render will write. Never
// fails; any thread.
wire::ShotGeneration to_shot_generation(std::string_view project_id,
                                        storyboard::StoryboardShotGeneration row);
// The same with shot_images_dir(project_id) given, for a caller that answers
// many rows of one project.
wire::ShotGeneration to_shot_generation_under(const std::filesystem::path& shot_images,
                                              storyboard::StoryboardShotGeneration row);

}  // namespace tolvane::mcp_socket
