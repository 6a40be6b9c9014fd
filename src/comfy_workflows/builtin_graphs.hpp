#pragma once
// The API graphs of the built-in workflows, and the node helpers workflow
// authoring builds with. Pure; any thread.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tolvane::imagegen::comfy {

// {"class_type", "inputs", "_meta": {"title"}}.
nlohmann::json make_node(std::string_view class_type, nlohmann::json inputs,
                         std::string_view title);

// [node id, output]: how the API format writes a link.
nlohmann::json api_link(std::string_view node_id, int output = 0);

// "tolvane-" + the slot with ":" as "-" + "-placeholder.png".
std::string placeholder_image(std::string_view slot);

// One entry's graph by its id ("builtin:flux2-txt2img"); null for an id that
// is not a built-in.
nlohmann::json builtin_graph(std::string_view id);

}  // namespace tolvane::imagegen::comfy
