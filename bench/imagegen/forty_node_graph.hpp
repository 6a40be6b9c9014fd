#pragma once
// A built-in FLUX.2 graph grown to 40 nodes by a chain of model patches
// between its UNET loader ("1") and the node that takes the model from it
// ("2"): the size of a well-furnished user workflow.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "comfy_workflows/builtin_graphs.hpp"

inline nlohmann::json forty_node_graph(std::string_view builtin_id) {
    using namespace tolvane::imagegen::comfy;
    nlohmann::json graph = builtin_graph(builtin_id);
    std::string previous = "1";
    for (int i = 100; graph.size() < 40; ++i) {
        const std::string id = std::to_string(i);
        graph[id] =
            make_node("ModelPatch", {{"model", api_link(previous)}, {"scale", 1.0}}, "Patch " + id);
        previous = id;
    }
    graph["2"]["inputs"]["model"] = api_link(previous);
    return graph;
}
