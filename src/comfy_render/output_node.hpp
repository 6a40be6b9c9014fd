#pragma once
// The node whose files a render downloads: the first node in graph order
// (ascending byte order of node ids) titled "tol:output". Its class is not
// checked here; import validation did that. Pure; any thread.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tolvane::imagegen::comfy {

// Nothing for a graph that is not an object or has no output tag.
std::optional<std::string> output_node_id(const nlohmann::json& graph);

}  // namespace tolvane::imagegen::comfy
