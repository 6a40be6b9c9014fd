#pragma once
// What a node class's schema (its `/object_info` entry) declares about one
// input, as the editor-format conversion needs it: the type shown on the
// socket, whether the input is drawn as a widget and with which default.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {

struct UiInputSpec {
    std::string name;
    // "COMBO" for choice lists, "*" when the schema names no type.
    std::string type;
    // The widget's value when the API node gives none; null on sockets.
    nlohmann::json default_value;
    bool widget = false;
    // A seed-like widget followed by the "randomize" choice.
    bool control_after_generate = false;
    // An image picker followed by the synthetic "upload" entry.
    bool image_upload = false;
};

// The class's declared inputs in editor order: the `required` section, then
// `optional`, each by its `input_order` list first and the rest by name.
// Sections that are not objects are skipped; never fails. Pure.
std::vector<UiInputSpec> declared_inputs(const nlohmann::json& schema);

}  // namespace tolvane::imagegen::comfy
