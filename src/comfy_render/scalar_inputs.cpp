/*
 * Overwrites a node's literal inputs: given seed 5 and cfg wired as ["4", 0], naming both changes
 * only seed, and the call still returns true.
 */
#include "comfy_render/scalar_inputs.hpp"

namespace tolvane::imagegen::comfy {

bool set_scalar_inputs(nlohmann::json& inputs, std::initializer_list<std::string_view> names,
                       const nlohmann::json& value) {
    if (!inputs.is_object()) return false;
    bool written = false;
    for (std::string_view name : names) {
        const auto found = inputs.find(name);
        if (found == inputs.end() || found->is_array()) continue;
        *found = value;
        written = true;
    }
    return written;
}

}  // namespace tolvane::imagegen::comfy
