#include "comfy_workflows/ui_input_slot.hpp"

#include <nlohmann/json.hpp>

namespace tolvane::imagegen::comfy {

nlohmann::json input_slot_json(const UiInputSlot& slot) {
    // nlohmann's default object keeps its keys sorted, which is the order the
    // editor document is written in.
    nlohmann::json out = nlohmann::json::object();
    if (!slot.upload_widget) out["localized_name"] = slot.name;
    out["name"] = slot.name;
    out["type"] = slot.type;
    if (slot.widget) out["widget"] = nlohmann::json::object({{"name", slot.name}});
    if (slot.link) {
        out["link"] = *slot.link;
    } else {
        out["link"] = nullptr;
    }
    return out;
}

}  // namespace tolvane::imagegen::comfy
