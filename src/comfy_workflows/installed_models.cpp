/*
 * Asks the configured instance for its five model folders and, when a MiniMax H3 file is among the
 * diffusion models, also for the video node class. The settings give the address, the executor
 * carries the folder listings, and the separate results are folded into a single record.
 */
#include "comfy_workflows/installed_models.hpp"

#include <algorithm>

#include "comfy_client/instance_base.hpp"
#include "comfy_client/model_folders.hpp"
#include "comfy_client/node_schema.hpp"
#include "comfy_workflows/profiles.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view VIDEO_NODE_CLASS = "MiniMaxH3ImageToVideo";

std::vector<std::string> listed_or_empty(KindedResult<std::vector<std::string>>& listing) {
    return listing ? std::move(*listing) : std::vector<std::string>{};
}

}  // namespace

ComfyInstalledModels list_installed_models(const std::filesystem::path& app_dir, Executor& listings,
                                           ServerTimeouts timeouts) {
    auto base = instance_base(app_dir);
    if (!base) return {.ok = false, .error = std::move(base.error())};
    const ComfyServer server{std::move(*base), timeouts};
    FolderListings folders = fetch_model_folders(server, listings);
    if (std::ranges::none_of(folders, [](const auto& listing) { return listing.has_value(); })) {
        return {.ok = false, .error = folders.front().error().message};
    }
    // The positions are a contract with fetch_model_folders: a different folder order there would
    // fill the wrong lists without any error.
    ComfyInstalledModels installed{
        .ok = true,
        .checkpoints = listed_or_empty(folders[0]),
        .diffusion_models = listed_or_empty(folders[1]),
        .text_encoders = listed_or_empty(folders[2]),
        .vaes = listed_or_empty(folders[3]),
        .loras = listed_or_empty(folders[4]),
    };
    // The file name test comes first, so an instance without an H3 diffusion model is not probed.
    // Any probe result but Present leaves the flag false.
    installed.video_capable =
        std::ranges::any_of(installed.diffusion_models, is_minimax_h3_model) &&
        object_info_has_class(server, VIDEO_NODE_CLASS) == ClassPresence::Present;
    return installed;
}

}  // namespace tolvane::imagegen::comfy
