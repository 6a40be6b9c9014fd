#pragma once
// Image generation's command table: the reference-image commands
// list_asset_reference_images, list_asset_reference_images_for_versions,
// read_asset_reference_image, update_asset_reference_image and
// delete_asset_reference_image. Each answers with its result or the
// AppError's display text.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::imagegen {

std::span<const command::Command> command_table();

}  // namespace tolvane::imagegen
