#pragma once
// One render as its caller hands it to the render run: what is rendered, on
// which workflow, with which values and pictures. The run owns it for its
// whole duration; nothing of it is shared.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comfy_render/parameter_injection.hpp"
#include "comfy_render/progress_events.hpp"

namespace tolvane::imagegen::comfy {

enum class TargetKind { Shot, AssetVersion };

// A shot (shot id) or an asset version (asset version id).
struct RenderTarget {
    TargetKind kind = TargetKind::Shot;
    std::string id;
};

// One of the target's reference pictures: "subject", "location" or an item role.
struct RenderReference {
    std::string role;
    std::string png;
};

// One entry of a compiled shot's reference chain, uploaded under its own name.
struct ChainReferenceImage {
    std::string file_name;
    std::string png;
    std::string role;
};

// A clip's keyframe: "first" or "last".
struct Keyframe {
    std::string slot;
    std::string png;
};

struct ComfyRenderRequest {
    RenderTarget target;
    std::optional<std::uint32_t> steps;
    std::optional<RenderSize> dims;
    // Clip length in frames (clips only).
    std::optional<std::uint32_t> frames;
    // The instance's base address from the settings.
    std::string base_url;
    // The selected workflow's API graph, as stored.
    std::string workflow_json;
    // The placeholder row this render fills.
    std::string generation_id;
    std::string prompt;
    std::vector<RenderReference> references;
    std::vector<ChainReferenceImage> chain_references;
    std::vector<Keyframe> keyframes;
    std::optional<float> lora_strength;
    // The compiled reference chain's guidance.
    std::optional<float> guidance;
    // Told the prompt's id once the instance has queued it, before following
    // it, so that the caller can keep it with its row; may be empty.
    std::function<void(const std::string& prompt_id)> on_queued;
    // How long the prompt may take from the run's start; none: 1800 s.
    std::optional<std::chrono::seconds> time_limit;
    std::uint64_t seed = 0;
    double cfg = 0;
    // A clip: progress kind "video", the video VRAM floor, animated output accepted.
    bool video = false;
    // Reference and keyframe slots the request cannot fill are pruned, not refused.
    bool video_slots = false;
};

// Whose progress the render's events report.
ProgressTarget progress_target(const ComfyRenderRequest& request);

}  // namespace tolvane::imagegen::comfy
