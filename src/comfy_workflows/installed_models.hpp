#pragma once
// What the configured instance has installed, for the pickers of "Create
// workflow": the five model folders listed at once, and whether the instance
// can render MiniMax H3 video (a MiniMax H3 file among the diffusion models
// and the class "MiniMaxH3ImageToVideo" known to the instance, probed once).
//
// The base is the settings' baseUrl, trimmed (instance_base); nothing else
// of the settings is read.
//
// Never an error: an address instance_base refuses (blank, or holding user
// information) is `ok` false with its sentence and no request; when all five
// listings fail the answer is `ok` false with the checkpoints folder's
// sentence; a single failed folder is an empty list on an `ok` true answer.
// `videoCapable` is false whenever `ok` is.
// Threads: any but a thread of `listings`; blocks for the slowest listing
// plus the probe.

#include <filesystem>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"

namespace tolvane {
class Executor;
}

namespace tolvane::imagegen::comfy {

ComfyInstalledModels list_installed_models(const std::filesystem::path& app_dir, Executor& listings,
                                           ServerTimeouts timeouts = {});

}  // namespace tolvane::imagegen::comfy
