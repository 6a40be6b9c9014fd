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

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::storyboard::AssetReferenceImage>,
            tolvane::storyboard::UploadAssetReferenceImageInput>(
        126, "upload_asset_reference_image", Mode::Async, "generation", "", {"input"}),
};

}  // namespace

std::span<const command::Command> storyboard_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
