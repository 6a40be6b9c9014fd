/*
 * Builds a ComfyUI API-format graph as JSON text from a shape: three fixed nodes, then one
 * LoadImage node per reference slot and per keyframe, told apart by their titles.
 */
#include "test_graphs.hpp"

#include <nlohmann/json.hpp>

namespace tolvane::imagegen::comfy {

std::string graph_text(const GraphShape& shape) {
    using nlohmann::json;
    json graph = {
        {"1", {{"class_type", "UNETLoader"}, {"inputs", {{"unet_name", shape.unet}}}}},
        {"2",
         {{"class_type", "CLIPTextEncode"},
          {"inputs", {{"text", ""}}},
          {"_meta", {{"title", "tol:positive"}}}}},
        {"3",
         {{"class_type", shape.video ? "SaveVideo" : "SaveImage"}, {"inputs", json::object()}}},
    };
    // Ids start at 10, clear of the fixed "1" to "3". One reference and one frame become "10" and
    // "11", references first.
    int next = 10;
    auto load_image = [&](const std::string& title) {
        graph[std::to_string(next++)] = {{"class_type", "LoadImage"},
                                         {"inputs", {{"image", "x.png"}}},
                                         {"_meta", {{"title", title}}}};
    };
    for (const std::string& slot : shape.ref_slots) load_image("tol:ref:" + slot);
    for (const std::string& frame : shape.frame_slots) load_image("tol:frame:" + frame);
    return graph.dump(2);
}

}  // namespace tolvane::imagegen::comfy
