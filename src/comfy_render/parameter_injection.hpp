#pragma once
// Writing one render's values into the tagged nodes of its workflow graph
// before it is queued: the prompt into the positive node, the sampling values
// into every params node, the speed-LoRA strength into the one turbo node,
// and the server's names of the uploaded pictures into the reference and
// keyframe nodes. Nodes are visited in graph order (ascending byte order of
// node ids); a value goes only into inputs the node already has (see
// set_scalar_inputs), except the prompt and the picture names, which are
// set whatever was there.
//
// inject_parameters works on a copy and fails with one sentence:
// "Workflow JSON is not a map of nodes." for a graph that is not an object,
// and "Workflow requires a {slot} reference this shot doesn't have" for a
// reference slot without a file on a render that does not prune slots.
// It runs on graphs import validation accepted and does not validate again.
// Pure; any thread.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

struct RenderSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct InjectionParams {
    std::string prompt;
    // Handed to the server as the unsigned number, all 64 bits of it.
    std::uint64_t seed = 0;
    std::optional<std::uint32_t> steps;
    // The clip length in frames, written to `length`.
    std::optional<std::uint32_t> frames;
    // Written to `cfg` and `guidance`; not finite: null.
    double cfg = 0;
    std::optional<RenderSize> dims;
    // Only written when finite, and only to a single usable turbo node.
    std::optional<float> lora_strength;
    // Canonical reference slot → the name the server stored the picture under.
    std::map<std::string, std::string> reference_files;
    // "first" / "last" → the stored keyframe's name.
    std::map<std::string, std::string> keyframe_files;
    // A video render: a reference slot without a file is left for pruning
    // instead of failing.
    bool video_slots = false;
};

struct InjectionReport {
    nlohmann::json graph;
    // Distinct, in canonical slot order.
    std::vector<std::string> refs_applied;
    // Distinct, "first" before "last".
    std::vector<std::string> frames_applied;
    bool seed_applied = false;
    bool steps_applied = false;
    bool cfg_applied = false;
    bool dims_applied = false;
    bool turbo_applied = false;
    bool length_applied = false;
};

TextResult<InjectionReport> inject_parameters(const nlohmann::json& graph,
                                              const InjectionParams& params);

}  // namespace tolvane::imagegen::comfy
