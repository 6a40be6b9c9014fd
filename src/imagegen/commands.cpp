// Image generation's command table. The reference-image commands are
// synchronous: each is one short transaction, or one file read, on its own
// connection.

#include "imagegen/commands.hpp"

#include <string>
#include <vector>

#include "command/routed.hpp"
#include "imagegen/reference_image_data_url.hpp"
#include "imagegen/reference_image_deletion.hpp"
#include "imagegen/reference_image_listing.hpp"
#include "imagegen/reference_image_update.hpp"

namespace tolvane::imagegen {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;

Result<std::vector<storyboard::AssetReferenceImage>> list_asset_reference_images_for_versions(
    std::string_view project_id, const std::vector<std::string>& asset_version_ids) {
    return list_reference_images_for_versions(project_id, asset_version_ids);
}

Result<void> delete_asset_reference_image(std::string_view project_id, std::string_view image_id) {
    return delete_reference_image(project_id, image_id);
}

constexpr command::Command COMMANDS[] = {
    routed<&list_asset_reference_images>(120, "list_asset_reference_images", Mode::Sync, "",
                                         {"project_id", "asset_version_id"},
                                         ErrorRoad::DisplayText),
    routed<&list_asset_reference_images_for_versions>(
        121, "list_asset_reference_images_for_versions", Mode::Sync,
        " Batched variant. One IPC + one DB roundtrip for an arbitrary set of version ids. "
        "The storyboard Library uses this to avoid N `list_*` IPCs when it opens.",
        {"project_id", "asset_version_ids"}, ErrorRoad::DisplayText),
    routed<&read_asset_reference_image>(122, "read_asset_reference_image", Mode::Sync, "",
                                        {"project_id", "image_id"}, ErrorRoad::DisplayText),
    routed<&update_asset_reference_image>(123, "update_asset_reference_image", Mode::Sync, "",
                                          {"input"}, ErrorRoad::DisplayText),
    routed<&delete_asset_reference_image>(124, "delete_asset_reference_image", Mode::Sync, "",
                                          {"project_id", "image_id"}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen
