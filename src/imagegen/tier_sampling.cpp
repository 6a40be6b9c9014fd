/*
 * A quality tier, or the caller's own numbers when there is none, becomes the steps and LoRA
 * strength for the sampler.
 */
#include "imagegen/tier_sampling.hpp"

#include <algorithm>

namespace tolvane::imagegen {

namespace {

constexpr std::int64_t MAX_STEPS = 50;

std::optional<std::uint32_t> clamped(std::optional<std::int64_t> steps) {
    if (!steps) return std::nullopt;
    // Clamped while still signed, so a negative cannot wrap to a huge count: -3 and 0 give 1, 80
    // gives 50.
    return static_cast<std::uint32_t>(std::clamp(*steps, std::int64_t{1}, MAX_STEPS));
}

}  // namespace

TierSampling resolve_tier_sampling(
    const TierRequest& request, const comfy::ComfyModelProfile& profile,
    const std::optional<comfy::ComfyWorkflowOverride>& workflow_override, bool has_turbo) {
    if (!request.tier) {
        return {.steps = clamped(request.steps.transform(
                    [](std::uint32_t steps) { return std::int64_t{steps}; })),
                .lora_strength = request.lora_strength};
    }
    const bool final_tier = *request.tier == storyboard::ComfyQuality::Final;
    const auto tier_steps = [&](const auto& source) {
        return final_tier ? source.final_steps : source.draft_steps;
    };
    std::optional<std::int64_t> steps;
    if (workflow_override) steps = tier_steps(*workflow_override);
    // Tests the steps, not the override: one that leaves this tier empty still falls back to the
    // profile.
    if (!steps) steps = tier_steps(profile);
    return {.steps = clamped(steps),
            .lora_strength = final_tier && has_turbo ? std::optional<float>(0.0F) : std::nullopt};
}

}  // namespace tolvane::imagegen
