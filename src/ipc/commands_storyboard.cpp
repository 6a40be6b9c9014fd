// The catalogue lines of the storyboard commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/unbuilt_commands.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::storyboard::AssetReferenceImage>>, std::string,
            std::string>(120, "list_asset_reference_images", Mode::Sync, "generation", "",
                         {"project_id", "asset_version_id"}),
    unbuilt<Fallible<std::vector<tolvane::storyboard::AssetReferenceImage>>, std::string,
            std::vector<std::string>>(
        121, "list_asset_reference_images_for_versions", Mode::Sync, "generation",
        " Batched variant. One IPC + one DB roundtrip for an arbitrary set of version ids. "
        "The storyboard Library uses this to avoid N `list_*` IPCs when it opens.",
        {"project_id", "asset_version_ids"}),
    unbuilt<Fallible<std::string>, std::string, std::string>(122, "read_asset_reference_image",
                                                             Mode::Sync, "generation", "",
                                                             {"project_id", "image_id"}),
    unbuilt<Fallible<tolvane::storyboard::AssetReferenceImage>,
            tolvane::storyboard::UpdateAssetReferenceImageInput>(
        123, "update_asset_reference_image", Mode::Sync, "generation", "", {"input"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(124, "delete_asset_reference_image",
                                                      Mode::Sync, "generation", "",
                                                      {"project_id", "image_id"}),
    unbuilt<Fallible<tolvane::storyboard::AssetReferenceImage>,
            tolvane::storyboard::UploadAssetReferenceImageInput>(
        126, "upload_asset_reference_image", Mode::Async, "generation", "", {"input"}),
};

}  // namespace

std::span<const command::Command> storyboard_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
