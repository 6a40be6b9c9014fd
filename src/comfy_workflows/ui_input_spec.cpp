/*
 * Turns a node class's schema into an ordered list of input descriptions. declared_inputs settles
 * order and duplicates section by section, and classify works out type, widget and default for one
 * declaration. Lookups give pointers that are tested before use, so absent parts of a schema lead
 * to a default or a skip, not an error.
 */
#include "comfy_workflows/ui_input_spec.hpp"

#include <array>
#include <set>
#include <string_view>

#include "comfy_client/json_member.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// An option that is absent or not a JSON boolean counts as false, so the string "true" or the
// number 1 does not switch it on.
bool flag(const json& options, std::string_view key) {
    const json* value = json_member(options, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// The options' "default" when given, else the fallback.
json default_or(const json& options, json fallback) {
    const json* given = json_member(options, "default");
    return given != nullptr ? *given : std::move(fallback);
}

// A combo defaults to its first choice: ["a", "b"] gives "a", while a missing, non-array or empty
// list gives an empty string.
json first_or_empty(const json* choices) {
    if (choices == nullptr || !choices->is_array() || choices->empty()) return "";
    return choices->front();
}

UiInputSpec classify(std::string name, const json& declaration) {
    static const json NO_OPTIONS = json::object();
    json type_element = declaration;
    const json* options = &NO_OPTIONS;
    if (declaration.is_array()) {
        // ["INT", {"default": 5}] splits into type element and options; a declaration that is not
        // an array is itself the type element. An empty array yields null, which matches neither
        // branch below and so keeps the type "*".
        type_element = declaration.empty() ? json(nullptr) : declaration[0];
        if (declaration.size() > 1 && declaration[1].is_object() && !declaration[1].empty())
            options = &declaration[1];
    }

    UiInputSpec out{.name = std::move(name),
                    .type = "*",
                    .default_value = nullptr,
                    .control_after_generate = flag(*options, "control_after_generate"),
                    .image_upload = flag(*options, "image_upload")};
    if (type_element.is_array()) {
        out.type = "COMBO";
        out.widget = true;
        out.default_value = default_or(*options, first_or_empty(&type_element));
    } else if (type_element.is_string()) {
        const std::string& type = type_element.get_ref<const std::string&>();
        out.type = type;
        const bool forced = flag(*options, "forceInput");
        if (type == "COMBO") {
            out.widget = true;
            out.default_value =
                default_or(*options, first_or_empty(json_member(*options, "options")));
        } else if (type.ends_with("UPLOAD")) {
            // The options' default and forceInput have no effect on upload types.
            out.widget = true;
            out.default_value = "image";
        } else if (type == "INT") {
            out.widget = !forced;
            out.default_value = default_or(*options, 0);
        } else if (type == "FLOAT") {
            out.widget = !forced;
            out.default_value = default_or(*options, 0.0);
        } else if (type == "STRING") {
            out.widget = !forced;
            out.default_value = default_or(*options, "");
        } else if (type == "BOOLEAN") {
            out.widget = !forced;
            out.default_value = default_or(*options, false);
        }
    }
    // Clears what only a widget can carry: ["INT", {"default": 5, "forceInput": true}] ends as a
    // socket with a null default. image_upload stays as read.
    if (!out.widget) {
        out.default_value = nullptr;
        out.control_after_generate = false;
    }
    return out;
}

}  // namespace

std::vector<UiInputSpec> declared_inputs(const json& schema) {
    std::vector<UiInputSpec> out;
    const json* inputs = json_member(schema, "input");
    const json* orders = json_member(schema, "input_order");
    for (std::string_view section_name : std::array<std::string_view, 2>{"required", "optional"}) {
        const json* section = inputs == nullptr ? nullptr : json_member(*inputs, section_name);
        if (section == nullptr || !section->is_object()) continue;
        // Starts empty for each section, so repeats are dropped only within one section.
        std::set<std::string> taken;
        const json* order = orders == nullptr ? nullptr : json_member(*orders, section_name);
        if (order != nullptr && order->is_array()) {
            for (const json& name : *order) {
                if (!name.is_string()) continue;
                const std::string& text = name.get_ref<const std::string&>();
                // The order list may repeat names or mention inputs the section lacks. The
                // contains test also guards the lookup below, since operator[] on a const object
                // requires the key to exist.
                if (!section->contains(text) || !taken.insert(text).second) continue;
                out.push_back(classify(text, (*section)[text]));
            }
        }
        // Picks up what the order list left out, in key order: inputs a, b, c with the order [c]
        // come out as c, a, b.
        for (const auto& [name, declaration] : section->items()) {
            if (taken.insert(name).second) out.push_back(classify(name, declaration));
        }
    }
    return out;
}

}  // namespace tolvane::imagegen::comfy
