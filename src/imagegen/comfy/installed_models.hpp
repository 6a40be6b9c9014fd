#pragma once
// What the configured instance has installed, for the pickers of "Create
// workflow": the five model folders listed at once, and whether the instance
// can render MiniMax H3 video (a MiniMax H3 file among the diffusion models
// and the class "MiniMaxH3ImageToVideo" known to the instance, probed once).
//
// Never an error: a blank base is `ok` false with "Set the instance address
// first, then try again." and no request, and so is a base holding user
// information, with "Credentials in the server address are not supported"
// (never repeating it); when all five listings fail the
// answer is `ok` false with the checkpoints folder's sentence; a single
// failed folder is an empty list on an `ok` true answer. `videoCapable` is
// false whenever `ok` is.
// Threads: any but a thread of `listings`; blocks for the slowest listing
// plus the probe.

#include <string_view>

#include "imagegen/comfy/comfy_server.hpp"
#include "imagegen/comfy/records.hpp"

namespace tolvane {
class Executor;
}

namespace tolvane::imagegen::comfy {

// `base` is the settings' baseUrl as stored; it is trimmed here.
ComfyInstalledModels list_installed_models(std::string_view base, Executor& listings,
                                           ServerTimeouts timeouts = {});

}  // namespace tolvane::imagegen::comfy
