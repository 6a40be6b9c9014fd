#pragma once
// Workflow authoring: turning the model files a user picked in the "Create
// workflow" wizard into an API graph, built from a built-in workflow used as
// the skeleton of its family.
//
// Everything here is pure (no network, no disk) and may run on any thread.
// Errors are one sentence fit to show the user.

#include <expected>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "comfy_client/records.hpp"
#include "comfy_workflows/synthesize.hpp"

namespace tolvane::imagegen::comfy {

// The graph for the request: slots checked first (canonical names only,
// duplicates collapsed), then the family ("flux2" or "sdxl", trimmed), the
// family's required files, and the skeleton. FLUX.2 without a turbo LoRA
// loses its LoRA node; slots beyond "subject" are chained after it.
std::expected<nlohmann::json, std::string> build_workflow_graph(
    const ComfyCreateWorkflowInput& input);

// The parsed graph of a built-in, for use as a skeleton.
std::expected<nlohmann::json, std::string> load_builtin_template(std::string_view id);

// Sets `input` to `file` on every node of exactly `class_type` whose inputs is
// an object, adding the input where missing.
void set_loader_file(nlohmann::json& graph, std::string_view class_type, std::string_view input,
                     std::string_view file);

// Removes the first LoraLoaderModelOnly and rewires whatever read it to the
// node that fed it. Nothing happens without one.
std::expected<void, std::string> bypass_lora_node(nlohmann::json& graph);

// One tagged four-node reference group per slot, chained from the sink's
// current conditioning into the sink.
std::expected<void, std::string> append_reference_chain(nlohmann::json& graph,
                                                        const ConditioningSink& sink,
                                                        std::span<const std::string> slots);

}  // namespace tolvane::imagegen::comfy
