// The shot still run on ComfyUI against the image server stand-in: the
// workflow from the library, the canvas aligned as sent, a workflow that
// keeps its own steps, and the row recording what was written and the prompt
// it queued.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "comfyui/comfy_standin.hpp"
#include "imagegen/shot_image_run.hpp"
#include "imagegen_fixture.hpp"
#include "refusing_admission.hpp"
#include "services_fixture.hpp"
#include "support/captured_log.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

using nlohmann::json;

// A graph node in the JSON form ComfyUI takes. An untitled node gets no "_meta" key at all, rather
// than an empty title.
json node(std::string_view class_type, json inputs, std::string_view title = "") {
    json made = {{"class_type", class_type}, {"inputs", std::move(inputs)}};
    if (!title.empty()) made["_meta"] = {{"title", title}};
    return made;
}

// Latent, prompt, sampler (the params node), decode and save.
std::string still_graph() {
    // A link names the source node's id and its output slot; each node linked to here is read at
    // slot 0.
    const auto link = [](std::string_view id) { return json::array({id, 0}); };
    // The numbers baked in here differ from what the tests ask for, so a value seen later shows
    // where it came from: seed 1 against the request's 9, a 64×64 latent against the canvas sent.
    return json{{"1", node("EmptyLatentImage", {{"width", 64}, {"height", 64}})},
                {"2", node("CLIPTextEncode", {{"text", ""}}, "tol:positive")},
                {"3", node("VAEDecode", {{"samples", link("5")}, {"vae", link("7")}})},
                {"4", node("SaveImage", {{"images", link("3")}}, "tol:output")},
                {"5", node("KSampler",
                           {{"seed", 1},
                            {"steps", 20},
                            {"cfg", 1.0},
                            {"positive", link("2")},
                            {"latent_image", link("1")}},
                           "tol:params")},
                {"7", node("VAELoader", {{"vae_name", "flux2-vae.safetensors"}})}}
        .dump();
}

class ShotImageComfy : public ImagegenTest {
protected:
    void SetUp() override {
        ImagegenTest::SetUp();
        m_env.start();
        auto standin = standins::comfyui::ComfyStandin::start({});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_standin = std::move(*standin);
        auto saved = comfy::save_settings(m_env.app_dir(),
                                          {.enabled = true, .base_url = m_standin->base_url()});
        ASSERT_TRUE(saved.has_value()) << saved.error().message;
        // The settings pin no default workflow, so the runs below have to find this imported one
        // in the library themselves. Its id and hash are kept to compare with the row.
        auto imported =
            comfy::import_workflow(m_env.app_dir(), "Plain still", still_graph(), std::nullopt);
        ASSERT_TRUE(imported.has_value()) << imported.error();
        m_workflow = *imported;
    }
    void TearDown() override { m_env.stop(); }

    CloudServices m_env;
    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
    comfy::ComfyWorkflowInfo m_workflow;
    tolvane::testing::CapturedLog m_log{"off,storyboard_shot_imagegen=info"};
};

// A requested canvas and the size expected to be sent. 1000 is already 125×8 and stays, 700 falls
// between 87×8 and 88×8 and goes down to 696, and 300×300 is raised to 512×512.
struct CanvasCase {
    std::uint32_t width, height;
    std::string sent;  // as the log line gives it
};

TEST_F(ShotImageComfy, SendsTheAlignedCanvasAndRecordsTheWrittenStill) {
    const CanvasCase cases[] = {{1000, 700, "width=1000 height=696"},
                                {300, 300, "width=512 height=512"}};
    // Both cases share one database and one captured log, so the second pass finds the first one's
    // row and line still there. The checks therefore look rows up by id and search the log for the
    // canvas text.
    for (const CanvasCase& c : cases) {
        SCOPED_TRACE(c.sent);
        const auto row = value_of(without_cause(generate_shot_image({.project_id = id,
                                                                     .shot_id = shot,
                                                                     .prompt = "a lighthouse",
                                                                     .seed = 9,
                                                                     .width = c.width,
                                                                     .height = c.height},
                                                                    m_env.services())));
        EXPECT_EQ(row.status, "rendered");
        EXPECT_EQ(row.backend, "comfyui");
        EXPECT_EQ(row.workflow_id, m_workflow.id);
        EXPECT_EQ(row.workflow_hash, m_workflow.sha256);
        // The workflow keeps its own step count.
        EXPECT_EQ(row.steps_used, std::nullopt);
        // The queued prompt's id stays with the row, for a start-up after a crash.
        const std::string prompt_id = scalar(
            "SELECT comfy_prompt_id FROM storyboard_shot_generations WHERE id = '" + row.id + "'");
        EXPECT_TRUE(m_standin->jobs().history(prompt_id).has_value()) << prompt_id;
        // The expected size is read from the file on disk, so the row has to describe the picture
        // written, whatever canvas was requested.
        const auto written = tolvane::vips_image::read_image_size(still_path(row.id));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(row.width, static_cast<std::int32_t>(written->width));
        EXPECT_EQ(row.height, static_cast<std::int32_t>(written->height));
        // The hash is shortened to its first 8 characters, and "baked" stands in the place of a
        // step count although the graph says 20.
        EXPECT_NE(m_log.text().find("[shot] generate via comfyui workflow=\"Plain still\" (" +
                                    m_workflow.sha256.substr(0, 8) +
                                    ") family=" + m_workflow.profile.family + " " + c.sent +
                                    " steps=baked cfg=1.00 mode=text2img refs=0 seed=9 "
                                    "prompt=\"a lighthouse\""),
                  std::string::npos)
            << m_log.text();
    }
}

TEST_F(ShotImageComfy, ARefusedRenderCarriesTheRefusalsRecord) {
    // This must be registered before the run starts, since admission is looked up in this managed
    // state during the run.
    m_env.app().manage<comfy::RenderAdmission>(std::make_shared<RefusingAdmission>());
    const auto outcome = without_cause(generate_shot_image(
        {.project_id = id, .shot_id = shot, .prompt = "a lighthouse"}, m_env.services()));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().display(), "Internal error: " + std::string(REFUSAL_SENTENCE));
    EXPECT_EQ(display_rejection(outcome.error()).record, REFUSAL_RECORD);
    // The refusal comes after the row was inserted, so the row has to end as "error" instead of
    // staying unfinished.
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations"), "error");
}

TEST_F(ShotImageComfy, AServerThatCannotBeReachedMarksTheRowErrorAndAnswersUnavailable) {
    // Stopping the server only now leaves the saved address and the imported workflow in place, so
    // the run still has a route and fails on contact.
    m_standin.reset();
    const auto outcome = without_cause(generate_shot_image(
        {.project_id = id, .shot_id = shot, .prompt = "a lighthouse"}, m_env.services()));
    ASSERT_FALSE(outcome.has_value());
    const Rejection answered = display_rejection(outcome.error());
    EXPECT_EQ(answered.message.rfind("Internal error: ", 0), 0U) << answered.message;
    EXPECT_EQ(answered.kind, ErrorKind::Unavailable);
    // A missing record becomes empty text here, which fails the search instead of throwing.
    EXPECT_NE(answered.record.value_or("").find(R"("what":"comfyui")"), std::string::npos)
        << answered.record.value_or("");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations"), "error");
    // The row stores the message without its kind's prefix; putting the prefix back must give
    // exactly the answer's text.
    EXPECT_EQ("Internal error: " + scalar("SELECT error_message FROM storyboard_shot_generations"),
              answered.message);
}

}  // namespace
}  // namespace tolvane::imagegen
