#pragma once
// What a ComfyUI render's quality tier means for its sampler.
//
// resolve_tier_sampling: with a tier, the steps come from the workflow's
// override for that tier, else its model profile's, else the workflow keeps
// its own (absent); "final" sets the turbo LoRA's strength to 0.0 (bypassed)
// when the workflow has a turbo node, and the requested steps and strength
// are ignored. Without a tier the requested values pass through. Steps are
// clamped to 1..50 either way.
//
// Pure; any thread.

#include <cstdint>
#include <optional>

#include "comfy_client/records.hpp"
#include "storyboard/comfy_quality.hpp"

namespace tolvane::imagegen {

struct TierSampling {
    std::optional<std::uint32_t> steps;  // absent: the workflow's own
    std::optional<float> lora_strength;  // absent: leave the turbo LoRA alone
};

struct TierRequest {
    std::optional<storyboard::ComfyQuality> tier;
    std::optional<std::uint32_t> steps;
    std::optional<float> lora_strength;
};

TierSampling resolve_tier_sampling(
    const TierRequest& request, const comfy::ComfyModelProfile& profile,
    const std::optional<comfy::ComfyWorkflowOverride>& workflow_override, bool has_turbo);

}  // namespace tolvane::imagegen
