/*
 * Finds the id of the node tagged as the output by testing each node's role tag and stopping at
 * the first match.
 */
#include "comfy_render/output_node.hpp"

#include <nlohmann/json.hpp>

#include "comfy_workflows/tags.hpp"

namespace tolvane::imagegen::comfy {

std::optional<std::string> output_node_id(const nlohmann::json& graph) {
    if (!graph.is_object()) return std::nullopt;
    // Keys compare as text, so of two tagged nodes "10" and "9" the first is "10".
    for (const auto& [id, node] : graph.items()) {
        const auto tag = node_role_tag(node);
        if (tag && tag->role == TagRole::Output) return id;
    }
    return std::nullopt;
}

}  // namespace tolvane::imagegen::comfy
