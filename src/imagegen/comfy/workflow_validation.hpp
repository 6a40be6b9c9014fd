#pragma once
// Reading a workflow's API text into a graph the application can drive:
// refusing editor save files and graphs whose title tags break the rules,
// and deriving the bindings and the import's warnings from the tags.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "imagegen/comfy/records.hpp"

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

// A save node: a class beginning "SaveImage", or exactly "SaveVideo".
bool is_save_class(std::string_view class_type);

}  // namespace tolvane::imagegen::comfy
