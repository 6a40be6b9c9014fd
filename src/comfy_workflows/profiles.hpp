#pragma once
// Model profiles: what a workflow's loader nodes reveal about the models it
// runs (family, the step counts of the two quality tiers, whether it is the
// tested FLUX.2 turbo stack), derived from file names and never from the
// workflow's name.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

// The profile of an API graph. Only nodes whose class contains "Loader" are
// read, and of them only the string inputs unet_name, ckpt_name, clip_name and
// lora_name. Never fails: anything that is not an object of nodes, and a
// graph whose names match no family, give family "unknown". Pure; any thread.
ComfyModelProfile profile_for_graph(const nlohmann::json& graph);

// The file name, ASCII lower-cased and untrimmed, contains "minimax_h3" or
// "minimax-h3". Pure.
bool is_minimax_h3_model(std::string_view file_name);

}  // namespace tolvane::imagegen::comfy
