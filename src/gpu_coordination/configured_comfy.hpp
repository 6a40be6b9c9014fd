#pragma once
// The ComfyUI instance of the settings, as the interface's GPU commands reach
// it: its GPU status and a free of its models. Both read the settings afresh
// from the application directory and ignore the `enabled` switch. The stored
// address is used as stored (untrimmed); a blank one is "not configured", and
// one holding user information is refused before any request, so that no
// record or sentence repeats the credentials (the record shows it without
// them).
//
// Errors: none; every failure is a field of the returned record.
// Threads: any; both block for their requests (the status at most the 5 s
// quick limit, the free about 20 s), so run them off the main thread.

#include <filesystem>
#include <string_view>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/comfy_free.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::string_view NO_COMFY_ADDRESS = "No ComfyUI address is configured.";

// GET /system_stats reduced to the GPU facts; `coordinateGpu` and the
// render headroom are filled whatever happens to the request.
ComfyGpuInfo comfy_gpu_status(const std::filesystem::path& app_dir,
                              const imagegen::comfy::ServerTimeouts& timeouts = {});

// free_comfy_models against the stored address with the default timing; a
// free the instance accepted (`ok`, confirmed or not) notes one change in
// `state` so that the pollers look again at once.
FreeResult free_configured_comfy(GpuCoordinationState& state, const std::filesystem::path& app_dir,
                                 ConfirmIdle confirm, const WaitableClock& clock,
                                 const imagegen::comfy::ServerTimeouts& timeouts = {});

}  // namespace tolvane::gpu_coordination
