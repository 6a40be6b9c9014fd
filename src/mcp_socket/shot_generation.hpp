#pragma once
// A stored generation row of a shot as the shot listing answers it (the record
// is shared with the sidecar).

#include <filesystem>

#include "mcp_wire/records/shot_generation.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::mcp_socket {

// The image path is shot_images / shot_id / image_path, where shot_images is
// the project's storyboard::shot_images_dir: a stored absolute path comes out
// unchanged and an empty one as the shot's folder with a trailing "/". The
// file system is not consulted, so a row still generating already names the
// file its render will write. Never fails; any thread.
wire::ShotGeneration to_shot_generation_under(const std::filesystem::path& shot_images,
                                              storyboard::StoryboardShotGeneration row);

}  // namespace tolvane::mcp_socket
