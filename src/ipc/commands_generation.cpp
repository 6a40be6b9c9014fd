// The catalogue lines of the generation commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "imagegen/comfy/records.hpp"
#include "ipc/unbuilt_commands.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::storyboard::AssetReferenceImage>,
            tolvane::storyboard::GenerateAssetReferenceInput>(
        125, "generate_asset_reference", Mode::Async, "generation", "", {"input"}),
};

}  // namespace

std::span<const command::Command> generation_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
