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

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// Entries need not be adjacent: 130, 132 and 191 are sorted among the other tables' positions
// during the merge. For cloud_imagegen_test the outer vector of references holds one element per
// image and the inner one that image's bytes, so two images are two inner vectors. Its size is
// optional and may be null, while prompt is required.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::storyboard::StoryboardShotGeneration>,
            tolvane::storyboard::GenerateShotImageInput>(130, "generate_shot_image", Mode::Async,
                                                         "generation", "", {"input"}),
    unbuilt<Fallible<tolvane::storyboard::StoryboardShotVideoGeneration>,
            tolvane::storyboard::GenerateShotVideoInput>(132, "generate_shot_video", Mode::Async,
                                                         "generation", "", {"input"}),
    unbuilt<Fallible<std::vector<std::uint8_t>>, std::string, std::optional<std::string>,
            std::vector<std::vector<std::uint8_t>>>(
        191, "cloud_imagegen_test", Mode::Async, "generation",
        " Tests the cloud image-generation endpoint directly from the web interface: it sends "
        "what the storyboard pipeline sends (the prompt, several references and the size) but "
        "bypasses any shot or project. Each reference is the bytes of one PNG image.",
        {"prompt", "size", "references"}),
};

}  // namespace

// Once merged, the entry at position 191 sits at index 191 of in_order(), whatever its place in
// this array.
std::span<const command::Command> generation_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
