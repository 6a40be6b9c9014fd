// The quality tier of a ComfyUI render turned into steps and the turbo
// LoRA's strength: override before profile before the workflow's own.

#include <gtest/gtest.h>

#include <optional>

#include "imagegen/tier_sampling.hpp"
#include "reference_images_fixture.hpp"

namespace tolvane::imagegen {
namespace {

using storyboard::ComfyQuality;
using Steps = std::optional<std::uint32_t>;
using Strength = std::optional<float>;

comfy::ComfyModelProfile profile(std::optional<std::int64_t> draft,
                                 std::optional<std::int64_t> final_steps) {
    comfy::ComfyModelProfile made;
    made.draft_steps = draft;
    made.final_steps = final_steps;
    return made;
}

comfy::ComfyWorkflowOverride override_of(std::optional<std::int64_t> draft,
                                         std::optional<std::int64_t> final_steps) {
    return {.draft_steps = draft, .final_steps = final_steps};
}

struct TierCase {
    const char* name;
    TierRequest request;
    comfy::ComfyModelProfile profile;
    std::optional<comfy::ComfyWorkflowOverride> workflow_override;
    bool has_turbo;
    Steps steps;
    Strength lora_strength;
};

class TierSamplingCases : public ::testing::TestWithParam<TierCase> {};

TEST_P(TierSamplingCases, ResolvesStepsAndStrength) {
    const TierCase& c = GetParam();
    const TierSampling sampling =
        resolve_tier_sampling(c.request, c.profile, c.workflow_override, c.has_turbo);
    EXPECT_EQ(sampling.steps, c.steps);
    EXPECT_EQ(sampling.lora_strength, c.lora_strength);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TierSamplingCases,
    ::testing::Values(
        TierCase{"no_tier_passes_requests", {{}, 12, 0.4F}, profile(4, 20), {}, true, 12, 0.4F},
        TierCase{"no_tier_nothing_requested", {}, profile(4, 20), {}, true, {}, {}},
        TierCase{"no_tier_zero_steps_is_one", {{}, 0, {}}, profile(4, 20), {}, false, 1, {}},
        TierCase{"no_tier_steps_capped", {{}, 90, {}}, profile(4, 20), {}, false, 50, {}},
        TierCase{"draft_from_profile_ignores_requests",
                 {ComfyQuality::Draft, 33, 0.7F},
                 profile(4, 20),
                 {},
                 true,
                 4,
                 {}},
        TierCase{"final_bypasses_turbo", {ComfyQuality::Final}, profile(4, 20), {}, true, 20, 0.0F},
        TierCase{
            "final_without_turbo_node", {ComfyQuality::Final}, profile(4, 20), {}, false, 20, {}},
        TierCase{"override_wins",
                 {ComfyQuality::Final},
                 profile(4, 20),
                 override_of(6, 28),
                 false,
                 28,
                 {}},
        TierCase{"override_of_other_tier_falls_to_profile",
                 {ComfyQuality::Draft},
                 profile(4, 20),
                 override_of({}, 28),
                 false,
                 4,
                 {}},
        TierCase{"neither_keeps_workflow_steps",
                 {ComfyQuality::Final},
                 profile(4, {}),
                 override_of(6, {}),
                 true,
                 {},
                 0.0F},
        TierCase{"override_capped",
                 {ComfyQuality::Draft},
                 profile({}, {}),
                 override_of(80, {}),
                 false,
                 50,
                 {}},
        TierCase{"override_zero_is_one",
                 {ComfyQuality::Draft},
                 profile({}, {}),
                 override_of(0, {}),
                 false,
                 1,
                 {}}),
    CaseName{});

}  // namespace
}  // namespace tolvane::imagegen
