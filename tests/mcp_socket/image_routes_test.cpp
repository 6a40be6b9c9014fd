// The shot image route with a scripted render in place of the generation
// services: refusals before any render (leaving the shot's run entry as it
// was), the answer naming the row the render reported, the run as polled
// through the shot listing, one render at a time, and how failures are
// classified.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "mcp_socket/image_runs.hpp"
#include "promptkit/style_bible_store.hpp"
#include "storyboard/storyboard_db.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
using imagegen::BridgeRunFailure;

// The fixture replaces the render with a scripted one, so a test drives the route over a real call
// and steers the outcome through `m_failure` and `m_gate`. These must be set before the call to
// `render`, because the task reads them while it runs. A run writes its row, reports it, may wait
// at the gate, then marks the row as error or rendered; tests follow it by polling the listing
// with `finished`.
class ImageRouteTest : public StoryboardBridgeTest {
protected:
    ImageRouteTest() : m_shot(make_shot()) {
        m_shot_image_starter = [this](storyboard::GenerateShotImageInput input,
                                      imagegen::RowInserted on_row) -> imagegen::BridgeTask {
            // Counted when the route asks for a task, before any of the task runs. The refusal
            // tests expect zero here, which shows that a refused body never got as far as the
            // starter.
            ++m_started;
            m_inputs.push_back(input);
            // The input and the callback are captured by value because the task runs after this
            // starter has returned.
            return [this, input, on_row = std::move(on_row)]() mutable
                   -> std::expected<std::string, BridgeRunFailure> {
                // Ids follow the order in which renders begin, so the first one to run is "gen-1"
                // and the next "gen-2", whatever shot they belong to.
                const std::string id = "gen-" + std::to_string(++m_rendered);
                insert_generation(input.shot_id, id, "generating", "t5");
                // The row is reported before the gate and before any failure. That is why a start
                // can be answered with "gen-1" while its render is still held, or when it goes on
                // to fail.
                on_row(id);
                // A null gate holds nothing. Once the shared future is ready, later renders pass
                // straight through the same gate.
                if (m_gate) m_gate->wait();
                if (m_failure) {
                    run_sql("UPDATE storyboard_shot_generations SET status = 'error' WHERE id = '" +
                            id + "'");
                    return std::unexpected(*m_failure);
                }
                // A render started in the interface meanwhile is newer, yet not this run's.
                insert_generation(input.shot_id, "interface-" + id, "rendered", "t9");
                // The run's own row is finished only after the newer "t9" row exists, so code that
                // picked the shot's latest row instead of the returned id would choose the wrong
                // still.
                run_sql("UPDATE storyboard_shot_generations SET status = 'rendered' WHERE id = '" +
                        id + "'");
                return id;
            };
        };
    }

    // Fills in what a case leaves out. A `shot_id` or `prompt` already present is kept, even a
    // blank or unknown one, so that bad values reach the route. `render({})` passes a JSON null,
    // which the first assignment turns into an object.
    testing::HttpReply render(Json body) {
        body["project_id"] = m_project;
        if (!body.contains("shot_id")) body["shot_id"] = m_shot;
        if (!body.contains("prompt")) body["prompt"] = "a red door";
        return call("POST", "/v1/imagegen/shot", body.dump());
    }
    Json listed(const std::string& shot) {
        const auto reply = call("GET", "/v1/storyboard/shots?project_id=" + m_project +
                                           "&include_generations=true&shot_id=" + shot);
        return Json::parse(reply.body)["shots"][0];
    }
    // Polls the listing until the shot's run is no longer running.
    Json finished(const std::string& shot) {
        // Gives up after 400 polls 10 ms apart, about four seconds plus the calls themselves. An
        // entry without a `pending_job` is polled again like a running one, and a timeout returns
        // a JSON null besides failing the test.
        for (int attempt = 0; attempt < 400; ++attempt) {
            Json entry = listed(shot);
            if (entry.contains("pending_job") && entry["pending_job"]["status"] != "running") {
                return entry;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not finish";
        return {};
    }

    std::string m_shot;
    // Atomic because the render task can run on another thread than the test that reads the
    // counts.
    std::atomic<int> m_started{0};
    std::atomic<int> m_rendered{0};
    std::vector<storyboard::GenerateShotImageInput> m_inputs;
    std::optional<BridgeRunFailure> m_failure;
    // Points at a future owned by the test body, so a test that sets it has to see its runs
    // finished before it returns.
    std::shared_future<void> const* m_gate = nullptr;
};

TEST_F(ImageRouteTest, AnAcceptedRenderNamesItsOwnRowAndBecomesTheChosenStill) {
    // The padded values show two treatments: " Final " is accepted as the quality `Final`, while
    // the prompt is echoed with its spaces, since no style bible is put in front of it.
    const auto reply = render({{"prompt", "  a red door  "}, {"quality", " Final "}, {"seed", 7}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(Json::parse(reply.body), Json({{"generation_id", "gen-1"},
                                             {"shot_id", m_shot},
                                             {"status", "generating"},
                                             {"prompt", "  a red door  "}}));
    ASSERT_EQ(m_inputs.size(), 1u);
    EXPECT_EQ(m_inputs[0].quality, storyboard::ComfyQuality::Final);
    EXPECT_EQ(m_inputs[0].seed, 7);

    const Json entry = finished(m_shot);
    EXPECT_EQ(entry["pending_job"], Json({{"status", "done"}}));
    EXPECT_EQ(entry["chosen_generation_id"], "gen-1");
    // The listing puts the "t9" row ahead of the "t5" one, yet the chosen still is "gen-1", the id
    // the run returned.
    EXPECT_EQ(entry["generations"][0]["generation_id"], "interface-gen-1");
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_project + ":shots"});

    // A second render keeps the choice already made.
    ASSERT_EQ(render({}).status, 200);
    const Json again = finished(m_shot);
    // Each successful render leaves two rows, its own and the interface one, so two renders make
    // four.
    EXPECT_EQ(again["generations"].size(), 4u);
    EXPECT_EQ(again["chosen_generation_id"], "gen-1");
}

TEST_F(ImageRouteTest, AFailedRenderIsReportedThroughTheRunEntryAndNotifies) {
    m_failure = BridgeRunFailure{.error = AppError::invalid_input("prompt is empty")};
    const auto reply = render({});
    // The start still answers 200, because the row was reported before the render failed; the
    // failure shows only in the polled entry. There "prompt is empty" has become "Prompt is
    // empty.", with a capital and a full stop.
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(Json::parse(reply.body)["generation_id"], "gen-1");
    const Json entry = finished(m_shot);
    EXPECT_EQ(entry["pending_job"], Json({{"status", "failed"},
                                          {"error_code", "invalid_input"},
                                          {"message", "Prompt is empty."}}));
    EXPECT_FALSE(entry.contains("chosen_generation_id"));
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_project + ":shots"});
}

TEST_F(ImageRouteTest, RendersRunOneAtATimeAndABusyShotIsRefused) {
    std::promise<void> open;
    const std::shared_future<void> gate = open.get_future().share();
    m_gate = &gate;
    const std::string other = make_shot();
    // This run reports "gen-1" and then stops at the gate, so its shot stays busy for the next
    // request and the render slot stays taken for the other shot.
    ASSERT_EQ(render({}).status, 200);
    const auto busy = render({});
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(Json::parse(busy.body)["data"], Json({{"shot_id", m_shot}}));

    // The second shot's run waits behind the first, so its row is not there yet.
    const auto queued = render({{"shot_id", other}});
    ASSERT_EQ(queued.status, 200);
    EXPECT_TRUE(Json::parse(queued.body)["generation_id"].is_null());
    EXPECT_EQ(listed(other)["pending_job"], Json({{"status", "running"}}));
    // One render has begun although two starts were accepted: the queued task has not run its
    // first line.
    EXPECT_EQ(m_rendered, 1);
    // The gate has to open before either run is polled to its end; otherwise both would stay
    // running until `finished` gave up.
    open.set_value();
    EXPECT_EQ(finished(other)["pending_job"], Json({{"status", "done"}}));
    EXPECT_EQ(finished(m_shot)["chosen_generation_id"], "gen-1");
    EXPECT_EQ(listed(other)["chosen_generation_id"], "gen-2");
}

// One refused body with its expected answer. A null `data` means the answer must have no "data"
// member at all, not one that is null.
struct ShotRefusal {
    std::string name;
    Json body;
    int status;
    std::string code;
    Json data;
};

class ShotImageRefusals : public ImageRouteTest,
                          public ::testing::WithParamInterface<ShotRefusal> {};

TEST_P(ShotImageRefusals, RenderNothingAndLeaveTheRunEntry) {
    // An earlier failure is recorded first so that the entry has something to lose: had the
    // refused call begun or cleared a run, the message checked at the end would be gone.
    m_runs.finish(RunKind::ShotImage, run_key(m_project, m_shot),
                  RunFailed{"studio_error", "an earlier run"});
    const auto reply = render(GetParam().body);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    const Json error = Json::parse(reply.body);
    EXPECT_EQ(error["error_code"], GetParam().code);
    if (GetParam().data.is_null())
        EXPECT_FALSE(error.contains("data"));
    else
        EXPECT_EQ(error["data"], GetParam().data);
    EXPECT_EQ(m_started, 0);
    EXPECT_EQ(listed(m_shot)["pending_job"]["message"], "an earlier run");
}

// Some cases pin the order or kind of a check. A blank prompt with `from_style_bible` gives
// "invalid_input" and not "style_bible_missing", so the prompt is checked before the bible. Widths
// of 63 and -1 share a code, but only 63 is echoed in `data`.
INSTANTIATE_TEST_SUITE_P(
    Checks, ShotImageRefusals,
    ::testing::Values(
        ShotRefusal{"BlankPrompt", {{"prompt", " \t "}}, 400, "invalid_input", nullptr},
        ShotRefusal{"BlankPromptBehindTheBible",
                    {{"prompt", " "}, {"from_style_bible", true}},
                    400,
                    "invalid_input",
                    nullptr},
        ShotRefusal{"NarrowWidth", {{"width", 63}}, 400, "invalid_input", {{"width", 63}}},
        ShotRefusal{"TallHeight", {{"height", 4097}}, 400, "invalid_input", {{"height", 4097}}},
        ShotRefusal{"UnknownQuality", {{"quality", "best"}}, 400, "invalid_input", nullptr},
        ShotRefusal{"EmptyQuality", {{"quality", ""}}, 400, "invalid_input", nullptr},
        ShotRefusal{
            "NoStyleBible", {{"from_style_bible", true}}, 400, "style_bible_missing", nullptr},
        ShotRefusal{"UnknownShot", {{"shot_id", "nope"}}, 404, "not_found", {{"shot_id", "nope"}}},
        ShotRefusal{"NegativeWidthIsNoBody", {{"width", -1}}, 400, "invalid_input", nullptr}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ImageRouteTest, TheStyleBibleGoesInFrontOfTheTrimmedPrompt) {
    // The blank `palette` and the spaces-only `line` add no empty piece or stray comma. The
    // remaining parts are trimmed and joined with ", ", giving "gouache, low sun, a red door" for
    // both the answer and the render.
    ASSERT_TRUE(promptkit::save_style_bible(
                    m_project,
                    {.medium = " gouache ", .palette = "", .light_logic = "low sun", .line = "  "})
                    .has_value());
    const auto reply = render({{"prompt", " a red door "}, {"from_style_bible", true}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(Json::parse(reply.body)["prompt"], "gouache, low sun, a red door");
    EXPECT_EQ(m_inputs.at(0).prompt, "gouache, low sun, a red door");
    // The result is not needed; the wait keeps the fixture alive until the run, whose task uses
    // it, is done.
    finished(m_shot);
}

struct FailureCase {
    BridgeRunFailure failure;
    std::string code;
    std::string message_start;
};

// A text that only reads like a complaint, inside another kind, is none.
TEST(ImageRunFailures, AreClassifiedByCauseThenByTheInvalidInputKind) {
    // In the first case the flag after the error decides alone, even over an invalid-input error.
    // With the flag false, an invalid-input text is shown to the agent, and "why?" keeps its own
    // end mark as "Why?". A blank text has nothing to show and falls back to the general message,
    // as internal errors do whatever they say.
    const FailureCase cases[] = {
        {{AppError::invalid_input("dimensions are off"), true},
         "imagegen_unconfigured",
         "Tolvane Studio has no"},
        {{AppError::invalid_input("the ComfyUI prompt is empty"), false},
         "invalid_input",
         "The ComfyUI prompt is empty."},
        {{AppError::invalid_input("why?"), false}, "invalid_input", "Why?"},
        {{AppError::invalid_input("   "), false},
         "studio_error",
         "Tolvane Studio could not generate"},
        {{AppError::internal("Invalid input: lower"), false},
         "studio_error",
         "Tolvane Studio could not generate"},
        {{AppError::internal("render failed"), false},
         "studio_error",
         "Tolvane Studio could not generate"},
    };
    for (const auto& c : cases) {
        const RunFailed failed = classify_generation_failure(c.failure);
        EXPECT_EQ(failed.error_code, c.code) << c.failure.error.display();
        EXPECT_TRUE(failed.message.starts_with(c.message_start)) << failed.message;
    }
}

}  // namespace
}  // namespace tolvane::mcp_socket
