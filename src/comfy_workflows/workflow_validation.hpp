#pragma once
// Reading a workflow's API text into a graph the application can drive:
// refusing editor save files and graphs whose title tags break the rules,
// and deriving the bindings and the import's warnings from the tags.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

struct ParsedWorkflow {
    nlohmann::json graph;
    ComfyBindings bindings;
    std::vector<std::string> warnings;
};

// The graph of an API export (or of a `/prompt` body holding it under
// "prompt"), its bindings and warnings; one sentence fit to show the user
// when the text is not JSON, is an editor save file, or breaks a tag rule.
// Pure; any thread.
std::expected<ParsedWorkflow, std::string> parse_api_workflow(std::string_view text);

// The graph inside a `/prompt` body: the member "prompt" of an object of at
// most two members; any other value as it is.
nlohmann::json unwrap_prompt_envelope(nlohmann::json value);

// The bindings and warnings the title tags of a graph declare, or the
// sentence of the first tag rule it breaks (also for a graph that is not an
// object of nodes or has none).
std::expected<std::pair<ComfyBindings, std::vector<std::string>>, std::string>
validate_workflow_tags(const nlohmann::json& graph);

// A save node: a class beginning "SaveImage", or exactly "SaveVideo".
bool is_save_class(std::string_view class_type);

}  // namespace tolvane::imagegen::comfy
