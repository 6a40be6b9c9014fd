// The asset reference route with a scripted render: the prompt worked out
// from the version, an override or the style bible (a cover gets the cover
// prompt at its aspect's size), refusals before any render, and the run as
// polled through the asset listing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "promptkit/style_bible_store.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/storyboard_db.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

// Replaces the image renderer with a starter that records its input and inserts a row, so a test
// can compare what the route answered with what it asked to be rendered.
class AssetReferenceRoute : public StoryboardBridgeTest {
protected:
    AssetReferenceRoute() {
        // The input is recorded as soon as the route starts a render, while the returned task
        // inserts the row when it is run. An empty m_inputs therefore means that no render was
        // started.
        m_asset_reference_starter = [this](storyboard::GenerateAssetReferenceInput input,
                                           imagegen::RowInserted on_row) -> imagegen::BridgeTask {
            m_inputs.push_back(input);
            return [this, input, on_row = std::move(on_row)]()
                       -> std::expected<std::string, imagegen::BridgeRunFailure> {
                // The number is the count of renders started so far, so the first image of a test
                // is "ref-1".
                const std::string id = "ref-" + std::to_string(m_inputs.size());
                // The row is inserted before on_row announces its id, so whoever hears of the id
                // can already find the image.
                insert_reference_image(input.asset_version_id, id);
                on_row(id);
                return id;
            };
        };
        // The spaces around the description and the prompt are deliberate: the expected prompts
        // contain both texts trimmed.
        auto hero = storyboard::create_asset({.project_id = m_project,
                                              .name = "Hero",
                                              .description = " a tired keeper ",
                                              .visual_reference_prompt = " keeper, full figure "});
        EXPECT_TRUE(hero.has_value());
        m_version = *hero->current_version_id;
    }

    // Fills in the project, and the fixture's version unless the body names one, which lets a case
    // ask for an unknown version.
    testing::HttpReply render(Json body) {
        body["project_id"] = m_project;
        if (!body.contains("asset_version_id")) body["asset_version_id"] = m_version;
        return call("POST", "/v1/imagegen/asset-reference", body.dump());
    }
    // Medium and palette become the start of a prompt made from the bible: "ink, teal, ...".
    void save_bible(promptkit::Aspect aspect) {
        ASSERT_TRUE(promptkit::save_style_bible(
                        m_project, {.medium = "ink", .palette = "teal", .aspect = aspect})
                        .has_value());
    }
    // Polls the listing until the version's run is no longer "running", so a failed run is
    // returned as well as a finished one. It tries 400 times with 10 ms between, about 4 s plus
    // the calls, then records a failure and returns null.
    Json version_entry() {
        for (int attempt = 0; attempt < 400; ++attempt) {
            const Json listing = Json::parse(
                call("GET",
                     "/v1/storyboard/assets?include_reference_images=true&project_id=" + m_project)
                    .body);
            for (const auto& asset : listing["assets"]) {
                for (const auto& version : asset["versions"]) {
                    // The contains check must come before the lookup, because reading a missing
                    // key from a const nlohmann::json object is undefined.
                    if (version["version_id"] == m_version && version.contains("pending_job") &&
                        version["pending_job"]["status"] != "running") {
                        return version;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not finish";
        return {};
    }

    std::string m_version;
    std::vector<storyboard::GenerateAssetReferenceInput> m_inputs;
};

TEST_F(AssetReferenceRoute, RendersTheVersionsPromptAndNamesTheNewImage) {
    const auto reply = render({{"seed", 3}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The prompt is the version's own, trimmed. JSON objects compare without regard to key order.
    EXPECT_EQ(Json::parse(reply.body), Json({{"reference_image_id", "ref-1"},
                                             {"asset_version_id", m_version},
                                             {"status", "generating"},
                                             {"prompt", "keeper, full figure"}}));
    ASSERT_EQ(m_inputs.size(), 1u);
    // The reply names the prompt, yet the renderer gets no override, as the text came from the
    // version itself.
    EXPECT_FALSE(m_inputs[0].prompt_override.has_value());
    const Json version = version_entry();
    EXPECT_EQ(version["pending_job"], Json({{"status", "done"}}));
    EXPECT_EQ(version["reference_images"][0]["reference_image_id"], "ref-1");
    // One change notice for the whole run. The repeated listing calls in version_entry add none.
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_project + ":assets"});
}

TEST_F(AssetReferenceRoute, ACoverFromTheBibleGetsTheCoverPromptAtItsAspectsSize) {
    save_bible(promptkit::Aspect::Poster);
    auto categories = storyboard::list_categories(m_project);
    ASSERT_TRUE(categories.has_value());
    // Moves the fixture's only asset into the built-in style section, which makes it a cover. The
    // UPDATE needs no WHERE for that reason.
    for (const auto& category : *categories) {
        if (category.is_builtin && category.base_kind == "style") {
            run_sql("UPDATE assets SET category_id = '" + category.id + "'");
        }
    }
    // A blank override counts as absent when the style bible is asked for. Without
    // from_style_bible, a blank one is refused with 400, as the next test shows.
    const auto reply = render({{"from_style_bible", true}, {"prompt_override", "   "}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    // Made of the bible's medium and palette, the asset's trimmed description and the fixed cover
    // text. The version's own "keeper, full figure" must not appear.
    const std::string expected =
        "ink, teal, a tired keeper, Cover art: one composed image that stands for the whole "
        "story; no text, no title, no lettering, no logo.";
    EXPECT_EQ(Json::parse(reply.body)["prompt"], expected);
    ASSERT_EQ(m_inputs.size(), 1u);
    EXPECT_EQ(m_inputs[0].prompt_override, expected);
    // The request names no size, so 1024 by 1536 must follow from the bible's Poster aspect.
    EXPECT_EQ(m_inputs[0].width, 1024u);
    EXPECT_EQ(m_inputs[0].height, 1536u);
    // Called just to wait: the task uses the fixture through this, so it should be done before the
    // fixture is torn down.
    version_entry();
}

TEST_F(AssetReferenceRoute, RefusalsRenderNothingAndLeaveTheRunEntry) {
    // Plants a finished run for the version, so the test can tell whether a refused request
    // replaced or cleared it.
    m_runs.finish(RunKind::AssetReference, run_key(m_project, m_version),
                  RunFailed{"studio_error", "an earlier run"});
    struct Case {
        Json body;
        int status;
        std::string code;
    };
    // No bible is saved in this test, hence style_bible_missing. The seed 9223372036854775807.0
    // rounds to 2^63 as a double, one more than a signed 64-bit integer can hold.
    const Case cases[] = {
        {{{"prompt_override", "  "}}, 400, "invalid_input"},
        {{{"width", 5000}}, 400, "invalid_input"},
        {{{"height", 32}}, 400, "invalid_input"},
        {{{"from_style_bible", true}}, 400, "style_bible_missing"},
        {{{"asset_version_id", "nope"}}, 404, "not_found"},
        {{{"seed", 9223372036854775807.0}}, 400, "invalid_input"},
    };
    for (const auto& c : cases) {
        const auto reply = render(c.body);
        EXPECT_EQ(reply.status, c.status) << c.body << reply.body;
        EXPECT_EQ(Json::parse(reply.body)["error_code"], c.code) << c.body;
    }
    EXPECT_TRUE(m_inputs.empty());
    const Json listing = Json::parse(
        call("GET", "/v1/storyboard/assets?include_reference_images=true&project_id=" + m_project)
            .body);
    // The planted failure is still listed after six refusals.
    EXPECT_EQ(listing["assets"][0]["versions"][0]["pending_job"]["message"], "an earlier run");
}

}  // namespace
}  // namespace tolvane::mcp_socket
