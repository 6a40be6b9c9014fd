/*
 * Turns a JSON prompt into a PromptGraph in two passes. read_prompt_graph first checks every node
 * and gathers the output ids, then lets visit walk back from each output through the links
 * linked_node recognises. The check has to come first, because visit reads class_type without
 * testing for it. A node that no output reaches is checked like the others but never enters the
 * order.
 */
#include "comfyui/prompt_graph.hpp"

#include <set>

namespace tolvane::standins::comfyui {

namespace {

using nlohmann::json;

bool is_output(NodeRole role) {
    return role == NodeRole::SaveOutput || role == NodeRole::PreviewOutput ||
           role == NodeRole::SaveAnimated;
}

// The node a link input reads: ["4", 0] or [4, 0].
std::optional<std::string> linked_node(const json& value) {
    // Two elements alone do not make a link: the second must be a non-negative integer, so a
    // literal pair such as ["a", "b"] stays a plain value. A numeric id becomes text because
    // object keys are strings: [4, 0] gives "4".
    if (!value.is_array() || value.size() != 2 || !value[1].is_number_unsigned()) {
        return std::nullopt;
    }
    if (value[0].is_string()) return value[0].get<std::string>();
    if (value[0].is_number_unsigned()) return std::to_string(value[0].get<std::uint64_t>());
    return std::nullopt;
}

// Depth first from each output, so every node comes after what it reads; a
// node met again while it is being visited (a cycle) is not followed again.
void visit(const json& graph, const std::string& id, const NodeCatalogue& catalogue,
           std::set<std::string>& seen, std::vector<GraphNode>& order) {
    // Marking the id before following its links ends a cycle, and also keeps a node shared by two
    // outputs from being listed twice.
    if (!seen.insert(id).second) return;
    const json& node = graph.at(id);
    const json inputs = node.value("inputs", json::object());
    for (const auto& [name, value] : inputs.items()) {
        // A link to an id the graph lacks is skipped, which keeps at() above from throwing.
        if (auto source = linked_node(value); source && graph.contains(*source)) {
            visit(graph, *source, catalogue, seen, order);
        }
    }
    const std::string class_type = node["class_type"].get<std::string>();
    order.push_back({id, class_type, catalogue.role(class_type), inputs});
}

}  // namespace

std::expected<PromptGraph, GraphRefusal> read_prompt_graph(const json& graph,
                                                           const NodeCatalogue& catalogue) {
    if (!graph.is_object()) {
        return std::unexpected(GraphRefusal{"invalid_prompt", "Invalid prompt", "not a map"});
    }
    PromptGraph read{graph, {}, {}, 0};
    for (const auto& [id, node] : graph.items()) {
        const json* class_type =
            node.is_object() && node.contains("class_type") ? &node["class_type"] : nullptr;
        if (class_type == nullptr || !class_type->is_string()) {
            return std::unexpected(
                GraphRefusal{"invalid_prompt",
                             "Cannot execute because a node is missing the class_type property.",
                             "Node ID '#" + id + "'"});
        }
        const std::string name = class_type->get<std::string>();
        if (catalogue.schema(name) == nullptr) {
            return std::unexpected(GraphRefusal{
                "invalid_prompt", "Cannot execute because node " + name + " does not exist.",
                "Node ID '#" + id + "'"});
        }
        if (is_output(catalogue.role(name))) read.output_ids.push_back(id);
    }
    if (read.output_ids.empty()) {
        return std::unexpected(GraphRefusal{"prompt_no_outputs", "Prompt has no outputs", ""});
    }
    std::set<std::string> seen;
    for (const std::string& id : read.output_ids) visit(graph, id, catalogue, seen, read.order);
    // Order decides between several seeds: the node listed earliest wins, and within one node seed
    // comes before noise_seed. Negative numbers and links are passed over and the search goes on.
    for (const GraphNode& node : read.order) {
        for (const char* key : {"seed", "noise_seed"}) {
            if (node.inputs.contains(key) && node.inputs[key].is_number_unsigned()) {
                read.seed = node.inputs[key].get<std::uint64_t>();
                return read;
            }
        }
    }
    return read;
}

}  // namespace tolvane::standins::comfyui
