// The shot still run on the cloud route against the cloud stand-in: the main
// road from request to rendered row and files, every refusal before a row
// exists, each failure after the insert leaving the row "error", and two
// runs of one shot side by side.

#include "imagegen/shot_image_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "cloud/prompt_picture.hpp"
#include "imagegen_fixture.hpp"
#include "promptkit_assets.hpp"
#include "services_fixture.hpp"
#include "storyboard/shot_prompt_payload.hpp"
#include "support/captured_log.hpp"
#include "support/lacking.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using storyboard::GenerateShotImageInput;

// Runs shot stills with ComfyUI left at its default, off, so a freeform request takes the cloud
// route. The refusal cases below change this fixture's database through its public helpers before
// they run.
class ShotImageRun : public ImagegenTest {
protected:
    void SetUp() override {
        ImagegenTest::SetUp();
        m_env.start();
    }
    void TearDown() override { m_env.stop(); }

    // The blanks around the default prompt are deliberate: the main road test expects them gone
    // from the row, the log and the picture.
    GenerateShotImageInput input(std::string prompt = "  a red door  ") const {
        return {.project_id = id,
                .shot_id = shot,
                .prompt = std::move(prompt),
                .seed = 5,
                .width = 1000,
                .height = 700};
    }
    Result<storyboard::StoryboardShotGeneration> run(const GenerateShotImageInput& request) {
        return without_cause(generate_shot_image(request, m_env.services()));
    }
    // The count comes back as text, so the tests compare it with "0" or "2" in quotes.
    std::string rows() const { return scalar("SELECT COUNT(*) FROM storyboard_shot_generations"); }
    // In SQL, joining text with NULL gives NULL, so COALESCE keeps the status visible when a row
    // has no error message. The query has no WHERE clause and suits tests that leave a single row.
    std::string status_and_error() const {
        return scalar(
            "SELECT status || ' | ' || COALESCE(error_message, '') FROM "
            "storyboard_shot_generations");
    }

public:
    // A shot row in this project's database that names the other project.
    std::string other_shot() const {
        exec(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at) VALUES ('stray', '" +
            other + "', 'f', 'a', 'b', 't', 't')");
        return "stray";
    }
    // Public, like its neighbours, because the refusal cases call it from lambdas outside the
    // class, which cannot reach protected members. It returns void because ASSERT_TRUE needs that.
    void write_payload(bool mode, const std::string& payload) const {
        auto connection = db();
        ASSERT_TRUE(storyboard::write_shot_promptkit_payload(connection, id, shot, mode, payload));
    }
    // A compiled-mode shot whose structured data compiles.
    void make_compilable() {
        auto connection = db();
        plant_compilable_shot(connection, id, shot);
    }

protected:
    CloudServices m_env;
    tolvane::testing::CapturedLog m_log{"off,storyboard_shot_imagegen=info"};
};

TEST_F(ShotImageRun, CloudRoadStoresTheStillItsThumbnailAndARenderedRow) {
    const auto row = value_of(run(input()));
    const std::string png = standins::cloud::prompt_png("a red door", 1536, 1024);

    EXPECT_EQ(row.status, "rendered");
    EXPECT_EQ(row.backend, "cloud");
    EXPECT_EQ(row.prompt_used, "a red door");
    EXPECT_EQ(row.seed_used, 5);
    // The request names no step count; 8 is what the run fills in, and the log line must agree.
    EXPECT_EQ(row.steps_used, 8);
    EXPECT_EQ(row.workflow_id, std::nullopt);
    EXPECT_EQ(row.workflow_hash, std::nullopt);
    EXPECT_EQ(row.source_image_id, std::nullopt);
    EXPECT_EQ(row.refs_used, 0);
    // The row holds the bare file name without a folder. The thumbnail shares the row's id and
    // sits in the shot's folder.
    EXPECT_EQ(row.image_path, row.id + ".png");
    EXPECT_EQ(row.file_size, static_cast<std::int64_t>(png.size()));
    EXPECT_TRUE(row.rendered_at.has_value());
    // The size of the picture written, not the 1000×700 canvas asked for.
    EXPECT_EQ(row.width, 1536);
    EXPECT_EQ(row.height, 1024);
    EXPECT_EQ(testing::read_file(still_path(row.id)), png);
    EXPECT_TRUE(fs::exists(storyboard::shot_image_path(id, shot) / (row.id + ".thumb.jpg")));
    EXPECT_NE(m_log.text().find("[shot] generate width=1000 height=700 -> openai_size=1536x1024 "
                                "steps=8 cfg=1.00 mode=text2img refs=0 seed=5 "
                                "prompt=\"a red door\""),
              std::string::npos)
        << m_log.text();
}

// One request that must be turned away. The arrange step may change the database through the
// fixture, the request itself, or both.
struct RefusalCase {
    // Also the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    std::string name;
    std::function<void(ShotImageRun&, GenerateShotImageInput&)> arrange;
    std::string error;
};

// GoogleTest finds this by argument lookup and prints the case's name; without it, a failure would
// show the struct as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// ShotImageRun already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class ShotImageRefusal : public ShotImageRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ShotImageRefusal, LeavesNoRow) {
    GenerateShotImageInput request = input();
    // Arranging comes after the valid default request is built, so each case spoils just what it
    // names.
    GetParam().arrange(*this, request);
    EXPECT_EQ(error_of(run(request)), GetParam().error);
    EXPECT_EQ(rows(), "0");
    // The missing folder shows that the refusal came before any file work, as the zero count shows
    // it for the database.
    EXPECT_FALSE(fs::exists(storyboard::shot_image_path(id, shot)));
}

// Each case expects its full sentence, so a request refused for some other reason fails the test.
// In the canvas case the width of 5000 exceeds 4096 while the height of 700 is within range, yet
// the message gives both.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ShotImageRefusal,
    ::testing::Values(
        RefusalCase{"BlankPrompt",
                    [](ShotImageRun&, GenerateShotImageInput& r) { r.prompt = " \t "; },
                    "Invalid input: prompt is empty — write a beat description or augmentation "
                    "first"},
        RefusalCase{"UnknownShot",
                    [](ShotImageRun&, GenerateShotImageInput& r) { r.shot_id = "ghost"; },
                    "Database error: Query returned no rows"},
        RefusalCase{
            "ShotOfAnotherProject",
            [](ShotImageRun& run, GenerateShotImageInput& r) { r.shot_id = run.other_shot(); },
            "Database error: shot does not belong to this project"},
        RefusalCase{"CompiledButShotIsFreeform",
                    [](ShotImageRun&, GenerateShotImageInput& r) {
                        // The prompt is blank too, yet the expected error is about the mode: a
                        // compiled request is not turned away for its empty prompt.
                        r.prompt = " ";
                        r.promptkit = true;
                    },
                    "Invalid input: this shot is not in Compiled mode — switch it in the shot "
                    "editor first"},
        RefusalCase{"CompiledWithoutStructuredData",
                    [](ShotImageRun& run, GenerateShotImageInput& r) {
                        // The mode is set to compiled so that the run gets past that check; a
                        // payload of blanks then counts as no data.
                        run.write_payload(true, "  ");
                        r.promptkit = true;
                    },
                    "Invalid input: this shot has no structured data yet — fill in the compiled "
                    "panel first"},
        RefusalCase{"CompiledWithoutComfyUi",
                    [](ShotImageRun& run, GenerateShotImageInput& r) {
                        // With the mode and the data both in order, ComfyUI being off is what
                        // remains to refuse the run.
                        run.make_compilable();
                        r.promptkit = true;
                    },
                    "Invalid input: Compiled shots render on your ComfyUI — switch the backend "
                    "to ComfyUI, or turn this shot back to Freeform."},
        RefusalCase{"CanvasOutOfRange",
                    [](ShotImageRun&, GenerateShotImageInput& r) { r.width = 5000; },
                    "Invalid input: dimensions 5000×700 are out of range (16..=4096)"},
        RefusalCase{"GuidanceNotFinite",
                    [](ShotImageRun&, GenerateShotImageInput& r) {
                        // Infinity is a value that a check for NaN alone would let through.
                        r.guidance_scale = std::numeric_limits<float>::infinity();
                    },
                    "Invalid input: guidance_scale must be a finite number"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ShotImageRun, AFailedRenderMarksTheRowErrorWithItsText) {
    // The fault is tied to this method and path, so it must be set before the run sends its
    // request. The body's own quotes reappear unchanged in the message.
    m_env.cloud().faults().set("POST", "/v1/images/generate", {.status = 503, .body = R"("busy")"});
    EXPECT_EQ(error_of(run(input())),
              R"(Internal error: Cloud image generation failed (HTTP 503): "busy")");
    // The row keeps the text without "Internal error: ", which belongs to the displayed answer.
    EXPECT_EQ(status_and_error(), R"(error | Cloud image generation failed (HTTP 503): "busy")");
}

TEST_F(ShotImageRun, ACloudThatGivesNoAnswerIsUnavailableAndTheRowKeepsItsText) {
    // The connection drops without any HTTP status, a different road from the 503 above: this one
    // must answer as unavailable.
    m_env.cloud().faults().set("POST", "/v1/images/generate",
                               {.break_answer = standins::BreakAnswer::DropConnection});
    auto ran = run(input());
    ASSERT_FALSE(ran.has_value());
    const Rejection answered = display_rejection(ran.error());
    // Just the start is compared, because the rest of a network error's wording is not fixed by
    // this test.
    EXPECT_EQ(answered.message.rfind("Internal error: Network error: ", 0), 0U) << answered.message;
    EXPECT_TRUE(testing::lacks(answered, "cloud_service"));
    EXPECT_EQ(status_and_error().rfind("error | Network error: ", 0), 0U) << status_and_error();
}

TEST_F(ShotImageRun, AnAnswerThatIsNoPictureMarksTheRowError) {
    // Never a 'rendered' row with a made-up size.
    m_env.cloud().faults().set("POST", "/v1/images/generate",
                               {.status = 200, .body = R"({"image_b64":"bm90IGEgcGljdHVyZQ=="})"});
    // The cloud answered 200 with the expected field, so the failure arises when the picture is
    // read, after the request itself succeeded.
    EXPECT_EQ(
        error_of(run(input())).rfind("Internal error: the rendered picture cannot be read: ", 0),
        0U);
    EXPECT_EQ(status_and_error().rfind("error | the rendered picture cannot be read: ", 0), 0U)
        << status_and_error();
}

TEST_F(ShotImageRun, AStillThatCannotBeWrittenMarksTheRowError) {
    // A file where the shot's folder belongs.
    fs::create_directories(storyboard::shot_images_dir(id));
    // A plain file under the folder's name makes it impossible to create the folder or write into
    // it.
    testing::write_file(storyboard::shot_image_path(id, shot), "in the way");
    // The system's wording varies between platforms, so the test takes the shown text and cuts off
    // the 11 characters of "I/O error: " to get what the row should hold.
    const std::string shown = error_of(run(input()));
    EXPECT_EQ(shown.rfind("I/O error: ", 0), 0U);
    // The row keeps the system's words, without the kind's prefix.
    EXPECT_EQ(status_and_error(),
              "error | " + shown.substr(std::string_view("I/O error: ").size()));
}

TEST_F(ShotImageRun, AFailedRenderedUpdateMarksTheRowError) {
    // The trigger aborts an update only when the new status is 'rendered'. The insert and the
    // later change to 'error' still pass, so the run can record its own failure.
    exec(
        "CREATE TRIGGER refuse_rendered BEFORE UPDATE OF status ON storyboard_shot_generations "
        "WHEN NEW.status = 'rendered' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_EQ(error_of(run(input())), "Database error: disk full");
    EXPECT_EQ(status_and_error(), "error | disk full");
}

TEST_F(ShotImageRun, TwoRunsOfOneShotKeepTheirOwnRowsAndFiles) {
    // launch::async forces a thread for each run; a deferred task would wait for get() and the two
    // would run one after the other.
    auto first = std::async(std::launch::async, [&] { return run(input("a red door")); });
    auto second = std::async(std::launch::async, [&] { return run(input("a blue door")); });
    const auto a = value_of(first.get());
    const auto b = value_of(second.get());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(rows(), "2");
    // The prompts differ, so the expected pictures differ too, and a file overwritten or swapped
    // by the other run would show here.
    EXPECT_EQ(testing::read_file(still_path(a.id)),
              standins::cloud::prompt_png("a red door", 1536, 1024));
    EXPECT_EQ(testing::read_file(still_path(b.id)),
              standins::cloud::prompt_png("a blue door", 1536, 1024));
}

}  // namespace
}  // namespace tolvane::imagegen
