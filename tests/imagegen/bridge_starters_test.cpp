// The tool bridge's starters on the cloud stand-in: a task is made without
// running anything, running it is the command's run (the row is its
// result), and a failure keeps the command's exact text and its cause.

#include "imagegen/bridge_starters.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "promptkit_assets.hpp"
#include "reference_images_fixture.hpp"
#include "services_fixture.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::imagegen {
namespace {

using storyboard::GenerateAssetReferenceInput;
using storyboard::GenerateShotImageInput;

// Chooses both the starter a parameterised test drives and, through table_of, the table its row is
// looked up in.
enum class Kind { ShotImage, AssetReference };

// Holds one shot and one asset version that either starter can render, plus helpers that break the
// setup in one way each. The request builders and the breaking helpers are public because the
// arrange lambdas of the failure cases call them from outside the class; the query helpers stay
// protected.
class BridgeStarters : public ReferenceImagesTest {
protected:
    void SetUp() override {
        ReferenceImagesTest::SetUp();
        m_env.start();
        auto made = storyboard::create_shot({.project_id = id,
                                             .file_path = "chapter.md",
                                             .start_paragraph_id = "p1",
                                             .end_paragraph_id = "p2"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty shot id.
        ASSERT_TRUE(made.has_value()) << made.error().display();
        shot = made->id;
        version = new_version();
        // asset_input carries no prompt, so the version row has to supply one. There is no WHERE
        // clause: every version in the database gets the text.
        exec("UPDATE asset_versions SET visual_reference_prompt = 'a lighthouse keeper'");
    }
    void TearDown() override { m_env.stop(); }

public:
    GenerateShotImageInput shot_input() const {
        return {.project_id = id, .shot_id = shot, .prompt = "a red door", .seed = 5};
    }
    // Leaves the size unset. The off-the-grid case changes only the width to 20 and is told
    // 20×512, so the height falls back to 512.
    GenerateAssetReferenceInput asset_input() const {
        return {.project_id = id, .asset_version_id = version};
    }
    // The settings must go into the services' own application directory to be seen by the run.
    // ComfyUI is switched on here, so what stops the render is the workflow id alone.
    void comfy_pinned_to_a_workflow_that_is_gone() const {
        auto saved = comfy::save_settings(m_env.app_dir(), {.enabled = true,
                                                            .base_url = "http://127.0.0.1:9",
                                                            .default_workflow_id = "builtin:gone"});
        ASSERT_TRUE(saved.has_value()) << saved.error().message;
    }
    void compilable_shot() const {
        auto connection = db();
        plant_compilable_shot(connection, id, shot);
    }
    // The body keeps its JSON quotes, and they come back unchanged at the end of the expected
    // error text.
    void cloud_refuses() {
        m_env.cloud().faults().set("POST", "/v1/images/generate",
                                   {.status = 503, .body = R"("busy")"});
    }

protected:
    static const char* table_of(Kind kind) {
        return kind == Kind::ShotImage ? "storyboard_shot_generations" : "asset_reference_images";
    }
    // group_concat joins the statuses of all rows, so comparing with a single word also proves
    // there is a single row: two would read "rendered,rendered". With no rows the result compares
    // equal to the empty string.
    std::string status_of(Kind kind) const {
        return scalar(std::string("SELECT group_concat(status) FROM ") + table_of(kind));
    }
    // Matches on the path alone and counts refused requests as well as answered ones.
    std::size_t image_requests() {
        std::size_t seen = 0;
        for (const auto& entry : m_env.cloud().request_log().entries())
            seen += entry.path == "/v1/images/generate" ? 1 : 0;
        return seen;
    }

    CloudServices m_env;
    std::string shot;
    std::string version;
};

class EachStarter : public BridgeStarters, public ::testing::WithParamInterface<Kind> {};

TEST_P(EachStarter, MakesATaskThatRendersOnlyWhenRunAndNamesTheRowItInserted) {
    GenerationServices& services = m_env.services();
    std::vector<std::string> announced;
    // The callback runs inside the task and writes to announced by reference, so the vector has to
    // outlive the task.
    const RowInserted on_row = [&](const std::string& row_id) {
        // The row exists, still generating, when it is announced.
        EXPECT_EQ(status_of(GetParam()), "generating");
        announced.push_back(row_id);
    };
    // Only the chosen branch is evaluated, so the other starter is never even made.
    BridgeTask task = GetParam() == Kind::ShotImage
                          ? shot_image_starter(services)(shot_input(), on_row)
                          : asset_reference_starter(services)(asset_input(), on_row);
    // Making the task must leave no trace: no row in the table and no request at the service. A
    // starter that did its work early would fail here.
    EXPECT_EQ(status_of(GetParam()), "");
    EXPECT_EQ(image_requests(), 0U);

    const auto outcome = task();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().error.display();
    EXPECT_EQ(status_of(GetParam()), "rendered");
    EXPECT_EQ(image_requests(), 1U);
    // Comparing whole vectors checks that the row was announced exactly once and under the id the
    // task returns.
    EXPECT_EQ(announced, std::vector{*outcome});
    EXPECT_EQ(scalar(std::string("SELECT id FROM ") + table_of(GetParam())), *outcome);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachStarter,
                         ::testing::Values(Kind::ShotImage, Kind::AssetReference),
                         [](const auto& param_info) {
                             // The returned text becomes the last part of the test's name, where
                             // GoogleTest accepts only letters, digits and underscores.
                             return param_info.param == Kind::ShotImage ? "shot_image"
                                                                        : "asset_reference";
                         });

// One way for a task to fail: arrange spoils the setup or the request, and the rest is what the
// task must answer.
struct FailureCase {
    std::string name;
    Kind kind;
    // Receives both requests whatever the kind; a case changes the one its starter will be given,
    // or only the fixture.
    std::function<void(BridgeStarters&, GenerateShotImageInput&, GenerateAssetReferenceInput&)>
        arrange;
    std::string text;
    // True when no backend can take the render as configured, false when the input is bad or the
    // service itself refuses.
    bool no_route;
};

class FailedTask : public BridgeStarters, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedTask, EndsWithTheCommandsTextAndItsCause) {
    GenerateShotImageInput shot_request = shot_input();
    GenerateAssetReferenceInput asset_request = asset_input();
    // Has to come before the starter is called, since the starter is handed the requests as they
    // are at that moment.
    GetParam().arrange(*this, shot_request, asset_request);
    // The empty braces pass a default RowInserted. The refused render gets as far as inserting its
    // row, so the run has to cope without a usable callback.
    BridgeTask task = GetParam().kind == Kind::ShotImage
                          ? shot_image_starter(m_env.services())(shot_request, {})
                          : asset_reference_starter(m_env.services())(asset_request, {});
    const auto outcome = task();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().error.display(), GetParam().text);
    EXPECT_EQ(outcome.error().no_route, GetParam().no_route);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedTask,
    ::testing::Values(
        FailureCase{"asset_width_off_the_grid", Kind::AssetReference,
                    [](auto&, auto&, auto& asset) { asset.width = 20; },
                    "Invalid input: dimensions 20×512 are not Flux-compatible (must be multiples "
                    "of 16, between 16 and 2048)",
                    false},
        FailureCase{"shot_blank_prompt", Kind::ShotImage,
                    [](auto&, auto& shot, auto&) { shot.prompt = "  "; },
                    "Invalid input: prompt is empty — write a beat description or augmentation "
                    "first",
                    false},
        // After the row exists: the render's failure, not a missing route.
        FailureCase{"shot_render_refused", Kind::ShotImage,
                    [](auto& test, auto&, auto&) { test.cloud_refuses(); },
                    R"(Internal error: Cloud image generation failed (HTTP 503): "busy")", false},
        FailureCase{"compiled_shot_with_comfy_off", Kind::ShotImage,
                    [](auto& test, auto& shot, auto&) {
                        // The planted shot and the promptkit flag belong together: the flag asks
                        // for a compiled prompt, and the shot supplies what it is compiled from.
                        test.compilable_shot();
                        shot.promptkit = true;
                    },
                    "Invalid input: Compiled shots render on your ComfyUI — switch the backend to "
                    "ComfyUI, or turn this shot back to Freeform.",
                    true},
        FailureCase{
            "asset_pin_gone", Kind::AssetReference,
            [](auto& test, auto&, auto&) { test.comfy_pinned_to_a_workflow_that_is_gone(); },
            "Invalid input: The selected ComfyUI workflow (builtin:gone) is not one of "
            "this version's built-ins — pick another in Settings.",
            true}),
    CaseName{});

}  // namespace
}  // namespace tolvane::imagegen
