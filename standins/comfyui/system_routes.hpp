#pragma once
// The instance's own state:
//
//   GET  /system_stats  → {"system": {…, "comfyui_version"}, "devices": [the card's reading]}
//   POST /free          {"unload_models": true, "free_memory": …} → 200 with no body; the
//                       card's models are released later (gpu_card.hpp). A body that is not
//                       a JSON object is refused 400.

#include <memory>
#include <string>

#include "shared/gpu_card.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::comfyui {

void add_system_routes(RouteTable& routes, const std::string& prefix,
                       std::shared_ptr<GpuCard> card);

}  // namespace tolvane::standins::comfyui
