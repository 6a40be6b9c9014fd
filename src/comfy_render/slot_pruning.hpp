#pragma once
// Removing the picture slots a video render leaves empty: every reference
// node whose slot is not among the filled references and every keyframe node
// whose slot is not among the filled keyframes, together with each input of
// the remaining nodes that links straight to a removed node. Nothing else
// changes, so a slot wired through an intermediate node leaves that node with
// a dangling input (import warns about such wiring). Pure; any thread.

#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace tolvane::imagegen::comfy {

// A graph that is not an object comes back unchanged. Never fails.
nlohmann::json prune_unfilled_slots(const nlohmann::json& graph,
                                    std::span<const std::string> filled_frames,
                                    std::span<const std::string> filled_refs);

}  // namespace tolvane::imagegen::comfy
