/*
 * Copies the graph, collects the ids of unfilled slot nodes, erases those nodes, then drops the
 * inputs that linked to them.
 */
#include "comfy_render/slot_pruning.hpp"

#include <iterator>
#include <set>

#include "comfy_workflows/tags.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// A link is an array led by the source node's id, such as ["12", 0]; any other value counts as no
// link.
bool links_to(const json& value, const std::set<std::string, std::less<>>& removed) {
    if (!value.is_array() || value.empty() || !value.front().is_string()) return false;
    return removed.contains(value.front().get_ref<const std::string&>());
}

}  // namespace

json prune_unfilled_slots(const json& graph, std::span<const std::string> filled_frames,
                          std::span<const std::string> filled_refs) {
    json pruned = graph;
    if (!pruned.is_object()) return pruned;
    std::set<std::string, std::less<>> removed;
    for (const auto& [id, node] : pruned.items()) {
        if (auto unfilled = unfilled_slot_node(id, node, filled_frames, filled_refs)) {
            removed.insert(std::move(*unfilled));
        }
    }
    if (removed.empty()) return pruned;
    // Erased only after the scan, since erasing during it would invalidate the iteration.
    for (const std::string& id : removed) pruned.erase(id);
    for (json& node : pruned) {
        if (!node.is_object()) continue;
        const auto inputs = node.find("inputs");
        if (inputs == node.end() || !inputs->is_object()) continue;
        for (auto input = inputs->begin(); input != inputs->end();) {
            // erase already returns the following input, so advancing after it as well would skip
            // one.
            input = links_to(*input, removed) ? inputs->erase(input) : std::next(input);
        }
    }
    return pruned;
}

}  // namespace tolvane::imagegen::comfy
