#pragma once
// The instance probe GET /system_stats and its reading into the Settings
// screen's connection badge.
//
// fetch_system_stats errors: "No response from {base} within 5s." (the
// quick limit), "Could not reach {base}: {error}", "{base} answered {status}
// — is that a ComfyUI instance?", "{base} did not return ComfyUI system
// stats: {reason}". parse_system_stats never fails.
// Threads: any; fetching blocks.

#include <nlohmann/json_fwd.hpp>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

KindedResult<nlohmann::json> fetch_system_stats(const ComfyServer& server);

// `ok` true; the first device's figures repeated in the flat fields; byte
// counts in whole MB, and anything but a non-negative integer is null.
ComfyConnectionInfo parse_system_stats(const nlohmann::json& stats);

}  // namespace tolvane::imagegen::comfy
