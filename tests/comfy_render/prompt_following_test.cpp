// Following a prompt on the stand-in: the stages the socket relays, how the
// socket phase ends, the /history phase, silence, the time limit and the
// cancellation of an abandoned prompt. Long waits run on a fast clock.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_client/instance_interrupt.hpp"
#include "comfy_client/progress_socket.hpp"
#include "comfy_render/prompt_following.hpp"
#include "comfyui_standin/standin_fixture.hpp"
#include "fast_clock.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::comfyui::JobEnd;
using standins::comfyui::JobScript;
using tolvane::testing::tiny_graph;
using Strings = std::vector<std::string>;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class PromptFollowingTest : public tolvane::testing::StandinFixture {
protected:
    // An open socket for `client_id`, its greeting taken.
    std::optional<ProgressReceiver> open(const std::string& client_id) {
        auto socket = open_progress_socket(*progress_socket_url(m_standin->base_url(), client_id),
                                           m_runtime.async_executor());
        EXPECT_TRUE(socket.has_value()) << socket.error();
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded above and the test goes on without a socket.
        if (!socket) return std::nullopt;
        // The wait uses the system clock even in tests on the fast one, where five seconds would
        // be over in five real milliseconds. Taking the greeting here keeps it out of the relayed
        // stages.
        EXPECT_TRUE(std::holds_alternative<ProgressEvent>(
            socket->events.receive_until(system_clock().monotonic_now() + 5s, system_clock())));
        return std::move(socket->events);
    }

    KindedResult<HistoryOutputs> follow(const std::string& prompt_id,
                                        std::optional<ProgressReceiver> events,
                                        FollowLimits limits = {}) {
        const ComfyServer server(m_standin->base_url());
        // The start is read from the same clock the follower waits on. Mixing the two clocks would
        // make the limits and the measured time meaningless.
        const PromptFollowing following{
            .server = server,
            .prompt_id = prompt_id,
            .clock = *m_clock,
            .started = m_clock->monotonic_now(),
            .limits = limits,
            .relay = [this](std::string_view stage, const ProgressDetail& detail) {
                // Each relayed event becomes one short text, such as "running 2/3" for a step or
                // "queued @1" for a queue position. A step is expected to come with its total,
                // which is read without a check.
                std::string said(stage);
                if (detail.step) said += fmt::format(" {}/{}", *detail.step, *detail.total_steps);
                if (detail.queue_position) said += fmt::format(" @{}", *detail.queue_position);
                m_relayed.push_back(said);
            }};
        auto outcome = follow_prompt(following, std::move(events));
        m_elapsed = m_clock->monotonic_now() - following.started;
        return outcome;
    }

    std::size_t requests(const std::string& method, const std::string& path) {
        const auto entries = m_standin->server().request_log().entries();
        return std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.method == method && entry.path == path;
        });
    }

    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 1}};
    FastClock m_fast;
    // Tests that wait for long windows point this at the fast clock before calling `follow`. Then
    // 600 s of stall window take about 0.6 s of real time, and `m_elapsed` is in the clock's time,
    // not in real time.
    const Clock* m_clock = &system_clock();
    Strings m_relayed;
    std::chrono::nanoseconds m_elapsed{};
    ComfyLog m_log;
};

TEST_F(PromptFollowingTest, TheSocketRelaysEveryStageAndTheHistoryGivesTheOutputs) {
    // The socket is opened before the prompt is queued, so that no early stage is missed.
    auto events = open("client-a");
    const std::string prompt_id = queue("client-a", tiny_graph(3));
    const auto outputs = follow(prompt_id, std::move(events));
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    EXPECT_EQ(m_relayed, (Strings{"queued @1", "running", "running", "running 1/3", "running 2/3",
                                  "running 3/3", "running", "running", "running @0"}));
    EXPECT_EQ(occurrences(m_log.text(), "ComfyUI served this prompt from cache"), 1U);
    const auto file = pick_output_file(*outputs, std::nullopt);
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(get("/view?filename=" + file->filename + "&type=output").status, 200);
}

TEST_F(PromptFollowingTest, AnotherPromptsEndDoesNotEndTheSocketPhase) {
    auto events = open("client-a");
    // The first prompt has 2 steps and the second 5, so the seven step messages below are 2 + 5. A
    // "5/5" can come from the second alone, which proves that following went on after the first
    // had ended.
    queue("client-a", tiny_graph(2));
    const std::string second = queue("client-a", tiny_graph(5));
    const auto outputs = follow(second, std::move(events));
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    // Step counts carry no prompt id: both jobs' steps are this render's.
    EXPECT_EQ(std::count_if(m_relayed.begin(), m_relayed.end(),
                            [](const std::string& said) { return said.find('/') != said.npos; }),
              7);
    EXPECT_NE(std::find(m_relayed.begin(), m_relayed.end(), "running 5/5"), m_relayed.end());
}

struct SocketEnd {
    std::string what;
    JobEnd end;
    std::string expected;
};

void PrintTo(const SocketEnd& c, std::ostream* out) {
    *out << c.what;
}

class SocketEnding : public PromptFollowingTest, public ::testing::WithParamInterface<SocketEnd> {};

TEST_P(SocketEnding, FailsWithWhatTheSocketSaid) {
    // The script applies to the next prompt queued, so it has to be set before `queue` is called.
    m_standin->jobs().script_next({.end = GetParam().end});
    auto events = open("client-a");
    const auto outputs = follow(queue("client-a"), std::move(events));
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message, GetParam().expected);
    // No look at the queue means that the failure came from the socket's own message, not from a
    // stall check.
    EXPECT_EQ(requests("GET", "/queue"), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SocketEnding,
    ::testing::Values(
        SocketEnd{"execution error", JobEnd::ExecutionError,
                  "ComfyUI execution error in KSampler: Allocation on device (out of memory)"},
        SocketEnd{"interrupted by its script", JobEnd::Interrupted,
                  "The ComfyUI job was interrupted."}));

TEST_F(PromptFollowingTest, AnInterruptFromTheInterfaceEndsTheRender) {
    // Holding the job after its first step keeps it running until the interrupt arrives; otherwise
    // it could finish first and the test would see outputs.
    m_standin->jobs().script_next({.hold_after_step = 1});
    auto events = open("client-a");
    const std::string prompt_id = queue("client-a");
    std::thread interrupter([&] {
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(interrupt_instance(ComfyServer(m_standin->base_url())).has_value());
    });
    const auto outputs = follow(prompt_id, std::move(events));
    // Join before the assertions: a failed ASSERT returns at once, and destroying a thread that is
    // still joinable terminates the whole test program.
    interrupter.join();
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message, "The ComfyUI job was interrupted.");

    // One refused answer is enough to show that the status comes back as an error value instead of
    // an exception.
    m_standin->server().faults().set("POST", "/interrupt", {.status = 500, .count = 1});
    const auto refused = interrupt_instance(ComfyServer(m_standin->base_url()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "ComfyUI /interrupt answered 500 Internal Server Error");
}

TEST_F(PromptFollowingTest, ASilentSocketOverAFinishedPromptEndsInItsOutputs) {
    m_clock = &m_fast;
    m_standin->jobs().script_next({.silent = true});
    auto events = open("client-a");
    const auto outputs = follow(queue("client-a"), std::move(events));
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    EXPECT_TRUE(pick_output_file(*outputs, "4").has_value());
    // The socket phase has to sit out one full stall window. The single queue check then no longer
    // finds the prompt, and its outputs are read from the history.
    EXPECT_GE(m_elapsed, 600s);
    EXPECT_EQ(requests("GET", "/queue"), 1U);
    // Only the queue's status reaches every socket; the job itself said nothing.
    for (const std::string& said : m_relayed) EXPECT_TRUE(said.starts_with("queued @")) << said;
}

TEST_F(PromptFollowingTest, AnUnreadableQueueKeepsTheRenderWaiting) {
    m_clock = &m_fast;
    m_standin->jobs().script_next({.silent = true});
    m_standin->server().faults().set("GET", "/queue", {.status = 500, .count = 1});
    auto events = open("client-a");
    const auto outputs = follow(queue("client-a"), std::move(events));
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    // The check after the first 600 s gets the 500 and counts as no answer, so a second window of
    // 600 s has to pass. The next check succeeds, which makes 1200 s and two queue requests.
    EXPECT_GE(m_elapsed, 1200s);
    EXPECT_EQ(requests("GET", "/queue"), 2U);
    EXPECT_EQ(occurrences(m_log.text(), "ComfyUI /queue answered non-200"), 1U);
}

struct Abandonment {
    std::string what;
    int interrupt_status;
    std::string logged;
};

void PrintTo(const Abandonment& c, std::ostream* out) {
    *out << c.what;
}

class RunningPastTheLimit : public PromptFollowingTest,
                            public ::testing::WithParamInterface<Abandonment> {};

TEST_P(RunningPastTheLimit, ChecksTheQueueEveryTenMinutesThenInterrupts) {
    m_clock = &m_fast;
    // Held and silent together: the job stays in the running slot and says nothing, so the stall
    // checks keep finding it until the time limit ends the wait.
    m_standin->jobs().script_next({.hold_after_step = 1, .silent = true});
    m_standin->server().faults().set("POST", "/interrupt",
                                     {.status = GetParam().interrupt_status, .count = 1});
    auto events = open("client-a");
    const std::string prompt_id = queue("client-a");
    const auto outputs = follow(prompt_id, std::move(events));
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message,
              "The ComfyUI job ran past the 30-minute limit and was abandoned.");
    EXPECT_GE(m_elapsed, 1800s);
    // Before another stall window: at this clock's speed a busy machine's
    // real milliseconds are whole seconds, so a tight bound would only measure the load.
    EXPECT_LT(m_elapsed, 2400s);
    EXPECT_EQ(occurrences(m_log.text(),
                          "no progress messages, but the prompt is still queued — waiting "
                          "prompt_id=" +
                              prompt_id + " slot=running"),
              2U);
    // Two checks at the stall windows, one before cancelling.
    EXPECT_EQ(requests("GET", "/queue"), 3U);
    EXPECT_EQ(requests("POST", "/interrupt"), 1U);
    // A running prompt is cancelled through /interrupt. Deleting from the queue is for pending
    // prompts, so no POST to /queue may appear, not even after a refused interrupt.
    EXPECT_EQ(requests("POST", "/queue"), 0U);
    EXPECT_EQ(occurrences(m_log.text(), GetParam().logged), 1U) << m_log.text();
    m_standin->jobs().release();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunningPastTheLimit,
    ::testing::Values(Abandonment{"interrupted", 200,
                                  "[INFO] [comfy] cancelled the abandoned ComfyUI prompt"},
                      Abandonment{"interrupt refused", 500,
                                  "[WARN] [comfy] could not cancel the abandoned ComfyUI prompt "
                                  "prompt_id="}));

TEST_F(PromptFollowingTest, APendingPromptPastTheLimitIsDeletedFromTheQueue) {
    m_clock = &m_fast;
    m_standin->jobs().script_next({.hold_after_step = 1, .silent = true});
    // This first prompt takes the held script and occupies the running slot, which keeps the
    // second one pending.
    queue("client-a");
    const std::string waiting = queue("client-a");
    // The 60 s limit ends before the 600 s stall window, so no stall check comes into play.
    // Without a socket, following begins with the history polls.
    const auto outputs = follow(waiting, std::nullopt, {.time_limit = 60s});
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message,
              "The ComfyUI job ran past the 1-minute limit and was abandoned.");
    EXPECT_EQ(requests("POST", "/queue"), 1U);
    // An interrupt would hit whatever is running, here the other prompt, so a pending one must be
    // removed by its id instead.
    EXPECT_EQ(requests("POST", "/interrupt"), 0U);
    EXPECT_TRUE(get_json("/queue")["queue_pending"].empty());
    EXPECT_NE(m_log.text().find("cancelled the abandoned ComfyUI prompt prompt_id=" + waiting +
                                " slot=pending"),
              std::string::npos)
        << m_log.text();
    m_standin->jobs().release();
}

TEST_F(PromptFollowingTest, APromptInNeitherListIsLeftAloneWhenAbandoned) {
    m_clock = &m_fast;
    const auto outputs = follow("ghost", std::nullopt, {.time_limit = 60s});
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message,
              "The ComfyUI job ran past the 1-minute limit and was abandoned.");
    // The one request is the lookup before cancelling. It finds the prompt neither running nor
    // pending, so nothing is sent that could stop somebody else's job.
    EXPECT_EQ(requests("GET", "/queue"), 1U);
    EXPECT_EQ(requests("POST", "/queue") + requests("POST", "/interrupt"), 0U);
    EXPECT_EQ(m_log.text().find("the abandoned ComfyUI prompt"), std::string::npos);
}

TEST_F(PromptFollowingTest, HistoryPollsThatNeverFinishFailAfterTenMinutesOutOfTheQueue) {
    m_clock = &m_fast;
    // With the default limits the stall check at 600 s comes long before the 1800 s limit. The
    // prompt is in neither the history nor the queue, so waiting on would be pointless.
    const auto outputs = follow("ghost", std::nullopt);
    ASSERT_FALSE(outputs.has_value());
    EXPECT_EQ(outputs.error().message,
              "ComfyUI stopped reporting progress for 10 minutes and the job is no longer in its "
              "queue — check the instance.");
    EXPECT_GE(m_elapsed, 600s);
    // From the stall check, well before the half-hour limit (see above on tight bounds).
    EXPECT_LT(m_elapsed, 1800s);
    EXPECT_EQ(requests("POST", "/queue") + requests("POST", "/interrupt"), 0U);
}

struct DroppedHistory {
    std::string what;
    // How many /history answers are dropped; none: every one.
    std::optional<int> dropped;
    bool finishes;
    // The expected number of history reads: each dropped answer costs one and a success adds one
    // more, up to four in all.
    std::size_t requests;
};

void PrintTo(const DroppedHistory& c, std::ostream* out) {
    *out << c.what;
}

class DroppedHistoryAnswers : public PromptFollowingTest,
                              public ::testing::WithParamInterface<DroppedHistory> {};

// The render has finished on the instance when the socket phase ends; only
// the read of its outputs meets the dropped answers.
TEST_P(DroppedHistoryAnswers, AreReadAgainBeforeTheRenderFails) {
    m_clock = &m_fast;
    auto events = open("client-a");
    const std::string prompt_id = queue("client-a");
    // The path contains the prompt id, so the fault can be set only after queueing.
    m_standin->server().faults().set(
        "GET", "/history/" + prompt_id,
        {.break_answer = BreakAnswer::DropConnection, .count = GetParam().dropped});
    const auto outputs = follow(prompt_id, std::move(events));
    // Checked before the early return below, so it holds for both the recovering and the failing
    // cases.
    EXPECT_EQ(requests("GET", "/history/" + prompt_id), GetParam().requests);
    if (GetParam().finishes) {
        ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
        EXPECT_TRUE(pick_output_file(*outputs, std::nullopt).has_value());
        return;
    }
    ASSERT_FALSE(outputs.has_value());
    EXPECT_TRUE(outputs.error().message.starts_with("ComfyUI history request failed: "))
        << outputs.error().message;
}

// Three drops are still recovered by the fourth read. With every answer dropped, the fourth
// failure is final, so both cases make four requests.
INSTANTIATE_TEST_SUITE_P(Drops, DroppedHistoryAnswers,
                         ::testing::Values(DroppedHistory{"one dropped answer", 1, true, 2},
                                           DroppedHistory{"three dropped answers", 3, true, 4},
                                           DroppedHistory{"every answer dropped", std::nullopt,
                                                          false, 4}));

// On the real clock with short windows: the wiring of clock, waits and checks.
TEST_F(PromptFollowingTest, ASilentSocketOnTheRealClockWithShortWindows) {
    m_standin->jobs().script_next({.silent = true});
    auto events = open("client-a");
    const auto started = std::chrono::steady_clock::now();
    const auto outputs = follow(queue("client-a"), std::move(events),
                                {.time_limit = 20s, .stall_window = 300ms, .poll_interval = 50ms});
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the 300 ms stall window was waited out in full. The upper one
    // lies far below the 20 s limit, so it was the stall check that ended the wait.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
