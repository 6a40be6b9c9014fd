#pragma once
// An API-format graph queued with /prompt, checked as the instance checks it
// and read for what a job needs: the nodes to run in dependency order, the
// output nodes, the seed and the step count of the sampler.
//
// Errors: the refusal a /prompt answers with 400, its `type` and `message`
// ("invalid_prompt", "prompt_no_outputs"). Threads: any.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "comfyui/node_catalogue.hpp"

namespace tolvane::standins::comfyui {

struct GraphRefusal {
    std::string type;
    std::string message;
    std::string details;
};

struct GraphNode {
    std::string id;
    std::string class_type;
    NodeRole role = NodeRole::Plain;
    nlohmann::json inputs;
};

struct PromptGraph {
    nlohmann::json graph;
    // Every node an output node needs, dependencies first, outputs included.
    std::vector<GraphNode> order;
    std::vector<std::string> output_ids;
    std::uint64_t seed = 0;  // the first integer seed input, 0 when none
};

std::expected<PromptGraph, GraphRefusal> read_prompt_graph(const nlohmann::json& graph,
                                                           const NodeCatalogue& catalogue);

}  // namespace tolvane::standins::comfyui
