#pragma once
// One input slot of a node of an editor-format workflow, as the builder of
// that document fills it, and the JSON object the node's "inputs" array holds
// for it.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tolvane::imagegen::comfy {

struct UiInputSlot {
    // The link that feeds this input; unset while nothing is connected.
    std::optional<std::uint64_t> link;
    std::string name;
    // "IMAGEUPLOAD" for the image-upload widget.
    std::string type;
    // Drawn as a widget on the node.
    bool widget = false;
    // Only the extra "upload" slot added beside an image-upload widget.
    bool upload_widget = false;
};

// {"link": id or null, "localized_name": name (not on the upload slot),
// "name", "type", "widget": {"name": name} (widgets only)}, keys in ascending
// byte order. Never fails; any thread.
nlohmann::json input_slot_json(const UiInputSlot& slot);

}  // namespace tolvane::imagegen::comfy
