#pragma once
// Small API graphs for the library and selection tests: a tagged prompt node,
// a save node, and whatever reference slots, keyframes and loader file the
// case needs. Each is pretty JSON text, as an export would be.

#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {

struct GraphShape {
    std::vector<std::string> ref_slots;
    std::vector<std::string> frame_slots;
    // The UNETLoader's file; its name decides the model family.
    std::string unet = "plain_model.safetensors";
    // SaveVideo instead of SaveImage.
    bool video = false;
};

std::string graph_text(const GraphShape& shape);

}  // namespace tolvane::imagegen::comfy
