// The route choice both image runs share: the cloud when ComfyUI is off, a
// library workflow with the tier's sampling when it is on, and the two
// refusals that mean no route fits, told apart from other failures by their
// cause rather than their words.

#include "imagegen/render_route.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {
namespace {

using comfy::CompiledTarget;

const char* const COMPILED_NEEDS_COMFY =
    "Invalid input: Compiled shots render on your ComfyUI — switch the backend to ComfyUI, or "
    "turn this shot back to Freeform.";

// Nothing listens there: choosing a route never talks to the server.
comfy::ComfySettings comfy_on(std::optional<std::string> pin = std::nullopt) {
    return {
        .enabled = true, .base_url = "http://127.0.0.1:9", .default_workflow_id = std::move(pin)};
}

class RenderRoute : public ::testing::Test {
protected:
    void save(const comfy::ComfySettings& settings) const {
        auto saved = comfy::save_settings(m_app_dir.path(), settings);
        ASSERT_TRUE(saved.has_value()) << saved.error().message;
    }
    RunResult<RenderRouteChoice> choose(std::optional<CompiledTarget> compiled,
                                        TierRequest sampling = {}) const {
        return choose_render_route(m_app_dir.path(),
                                   {.roles = m_roles, .compiled = compiled, .sampling = sampling});
    }

    testing::TempDir m_app_dir;
    std::vector<std::string> m_roles;
};

struct NoRouteCase {
    std::string name;
    std::optional<comfy::ComfySettings> settings;  // none: a fresh install, ComfyUI off
    std::optional<CompiledTarget> compiled;
    std::string error;
};

class NoRoute : public RenderRoute, public ::testing::WithParamInterface<NoRouteCase> {};

TEST_P(NoRoute, IsRefusedWithItsCause) {
    if (GetParam().settings) save(*GetParam().settings);
    const auto chosen = choose(GetParam().compiled);
    ASSERT_FALSE(chosen.has_value());
    EXPECT_EQ(chosen.error().error.display(), GetParam().error);
    EXPECT_TRUE(chosen.error().no_route);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoRoute,
    ::testing::Values(
        NoRouteCase{"compiled_shot_without_comfy", std::nullopt, CompiledTarget::Shot,
                    COMPILED_NEEDS_COMFY},
        // One sentence for both compiled renders.
        NoRouteCase{"compiled_sheet_without_comfy", std::nullopt, CompiledTarget::ReferenceSheet,
                    COMPILED_NEEDS_COMFY},
        NoRouteCase{"pinned_workflow_gone", comfy_on("builtin:gone"), std::nullopt,
                    "Invalid input: The selected ComfyUI workflow (builtin:gone) is not one of "
                    "this version's built-ins — pick another in Settings."}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(RenderRoute, WithComfyUiOffAFreeformStillGoesToTheCloud) {
    const auto chosen = choose(std::nullopt, {.steps = 12});
    ASSERT_TRUE(chosen.has_value()) << chosen.error().error.display();
    EXPECT_EQ(chosen->workflow, std::nullopt);
    EXPECT_EQ(chosen->sampling.steps, std::nullopt);
}

TEST_F(RenderRoute, OnComfyUiTheTierReadsTheChosenWorkflowsOverride) {
    comfy::ComfySettings settings = comfy_on("builtin:flux2-txt2img");
    settings.workflow_overrides["builtin:flux2-txt2img"] = {.draft_steps = 3};
    save(settings);

    const auto draft = choose(std::nullopt, {.tier = storyboard::ComfyQuality::Draft, .steps = 40});
    ASSERT_TRUE(draft.has_value()) << draft.error().error.display();
    ASSERT_TRUE(draft->workflow.has_value());
    EXPECT_EQ(draft->workflow->workflow.id, "builtin:flux2-txt2img");
    EXPECT_EQ(draft->sampling.steps, 3U);
    // Without a tier the requested steps pass, kept within 1..50.
    const auto untiered = choose(std::nullopt, {.steps = 80, .lora_strength = 0.4F});
    ASSERT_TRUE(untiered.has_value()) << untiered.error().error.display();
    EXPECT_EQ(untiered->sampling.steps, 50U);
    EXPECT_EQ(untiered->sampling.lora_strength, 0.4F);
}

}  // namespace
}  // namespace tolvane::imagegen
