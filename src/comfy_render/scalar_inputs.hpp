#pragma once
// Writing a value into the inputs a node already has. The graph's author
// decides which of a node's inputs the application drives: an input that is
// absent stays absent and one wired from another node (a link, written as an
// array) stays wired. Pure; any thread.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tolvane::imagegen::comfy {

// Replaces each named member of `inputs` whose value is not an array with a
// copy of `value`; true when at least one was written. Nothing is added, and
// `inputs` that is not an object is left alone.
bool set_scalar_inputs(nlohmann::json& inputs, std::initializer_list<std::string_view> names,
                       const nlohmann::json& value);

}  // namespace tolvane::imagegen::comfy
