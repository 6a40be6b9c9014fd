// The ComfyUI free against the image server stand-in, on a virtual clock:
// the queue check and its refusals (an answer of the wrong shape is
// "queue unknown", never idle), the /free itself, and the release confirmed
// by free VRAM rising within the window; then the coordinated eviction and
// the outcome it leaves, its 30 s budget included.

#include "gpu_coordination/comfy_free.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/comfy_eviction.hpp"
#include "infra/json/codec.hpp"
#include "joining_executor.hpp"
#include "support/captured_log.hpp"
#include "virtual_time.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;
using imagegen::comfy::ComfyServer;
using imagegen::comfy::ServerTimeouts;
using standins::BreakAnswer;
using standins::Fault;
using standins::GIB;
using testing::drive;

// The quick limit is what the queue check runs into when no answer comes: 300ms is the "within
// 0.3s" of the expected message.
constexpr ServerTimeouts SHORT{.request = 10s, .quick = 300ms, .transfer = 10s};
// The stand-in's card at start: 12 GiB free, 10 GiB more once the models are gone.
constexpr std::uint64_t BUSY_MB = 12 * 1024;
// The 12 GiB free at start plus the 10 GiB the models held, in the unit of the result: 12288
// before, 22528 after.
constexpr std::uint64_t RELEASED_MB = 22 * 1024;

std::string stats_with_free(std::uint64_t megabytes) {
    return fmt::format(R"({{"devices":[{{"name":"cuda:0","vram_free":{}}}]}})",
                       megabytes * 1024 * 1024);
}

// Latent, sampler, decode, save: the least the stand-in runs as a job.
const std::string TINY_PROMPT =
    R"({"prompt":{"1":{"class_type":"EmptyLatentImage","inputs":{"width":64,"height":64}},)"
    R"("2":{"class_type":"KSampler","inputs":{"latent_image":["1",0],"steps":3,"seed":7}},)"
    R"("3":{"class_type":"VAEDecode","inputs":{"samples":["2",0]}},)"
    R"("4":{"class_type":"SaveImage","inputs":{"images":["3",0]}}}})";

class ComfyFreeTest : public ::testing::Test {
protected:
    void SetUp() override { start(3s); }

    void start(std::chrono::milliseconds release_delay) {
        if (m_standin) m_standin->stop();
        auto standin = standins::comfyui::ComfyStandin::start(
            {.card = {.release_delay = release_delay, .clock = &m_clock}, .clock = &m_clock});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_standin = std::move(*standin);
    }

    void script(std::string method, std::string path, Fault fault) {
        m_standin->server().faults().set(std::move(method), std::move(path), std::move(fault));
    }
    void answer_queue(std::string body) {
        script("GET", "/queue", Fault{.status = 200, .body = std::move(body)});
    }

    // Builds the server object on each call, because a restart changes the address. The free waits
    // on the virtual clock, so it runs under `drive`, which lets the window pass without real
    // waiting.
    FreeResult free(ConfirmIdle confirm = ConfirmIdle::Yes) {
        const ComfyServer server(m_standin->base_url(), SHORT);
        return drive<FreeResult>(m_clock,
                                 [&] { return free_comfy_models(server, confirm, m_clock); });
    }

    // Method and path of each request in the order received, so a test can check both what was
    // sent and what came first.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& entry : m_standin->server().request_log().entries()) {
            out.push_back(entry.method + " " + entry.path);
        }
        return out;
    }

    // The eviction returns nothing and leaves its outcome in the state, so the result is taken
    // from there afterwards. The lambda returns 0 only because `drive` wants a value.
    EvictionOutcome evict() {
        drive<int>(
            m_clock,
            [&] {
                evict_comfy_models(m_state, {.base_url = m_standin->base_url(), .timeouts = SHORT},
                                   m_clock, m_executor);
                return 0;
            },
            2);
        auto outcome = m_state.take_eviction_outcome(RemoteService::Comfy);
        EXPECT_TRUE(outcome.has_value());
        // If no outcome was left, the expectation above has already failed the test; the fallback
        // only avoids reading an empty optional.
        return outcome.value_or(eviction::NoAction{});
    }

    std::string base() const { return m_standin->base_url(); }

    VirtualClock m_clock;
    GpuCoordinationState m_state;
    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
    JoiningExecutor m_executor;
};

// The first stats request is the reading before the free. The three after it fall at 1s, 2s and
// 3s, and the card releases its memory at 3s, so the third one shows 22528 against 12288 and the
// wait ends with waitedMs 3000.
TEST_F(ComfyFreeTest, AReleaseIsConfirmedOnTheFirstReadingAboveTheOneBefore) {
    EXPECT_EQ(json::to_text(free()),
              fmt::format(R"({{"ok":true,"refused":null,"freed":true,"vramFreeBeforeMb":{},)"
                          R"("vramFreeAfterMb":{},"waitedMs":3000,"error":null}})",
                          BUSY_MB, RELEASED_MB));
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /queue", "GET /system_stats", "POST /free",
                                                    "GET /system_stats", "GET /system_stats",
                                                    "GET /system_stats"}));
}

TEST_F(ComfyFreeTest, OnlyAReadingStrictlyAboveCounts) {
    // The first 1000 is the reading before the free. The two that follow are equal to it and must
    // not count; 1800 is the third reading in the window, hence 3000ms. A comparison that accepted
    // equality would stop after 1000ms with no memory released.
    for (std::uint64_t reading : {1000, 1000, 1000, 1800}) {
        m_standin->server().faults().queue(
            "GET", "/system_stats",
            Fault{.status = 200, .body = stats_with_free(reading), .count = 1});
    }
    const FreeResult result = free();
    EXPECT_TRUE(result.freed);
    EXPECT_EQ(result.vram_free_before_mb, 1000u);
    EXPECT_EQ(result.vram_free_after_mb, 1800u);
    EXPECT_EQ(result.waited_ms, 3000u);
}

TEST_F(ComfyFreeTest, ACardThatNeverRisesRunsOutTheWindowWithTheLastGoodReading) {
    // A release after 60s lies beyond the 20s window, so the card cannot rise in time.
    start(60s);
    // One reading in the window fails; it is skipped, not taken as a value.
    m_standin->server().faults().queue("GET", "/system_stats", Fault{.count = 2});
    m_standin->server().faults().queue("GET", "/system_stats",
                                       Fault{.status = 500, .body = "{}", .count = 1});
    const FreeResult result = free();
    // The instance accepted the free, so `ok` holds although nothing was confirmed; `freed` is the
    // field that reports the confirmation.
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.freed);
    EXPECT_EQ(result.vram_free_before_mb, BUSY_MB);
    EXPECT_EQ(result.vram_free_after_mb, BUSY_MB);
    EXPECT_EQ(result.waited_ms, 20000u);
    EXPECT_EQ(result.error,
              "ComfyUI accepted the request but free VRAM hadn't risen after 20s. Its cleanup is "
              "asynchronous — the status panel will catch up.");
}

// With no figure to compare against, waiting would prove nothing. The free is still sent, but
// waitedMs stays 0 and no stats request follows the POST.
TEST_F(ComfyFreeTest, AnInstanceWithoutAFreeFigureIsFreedUnconfirmed) {
    script("GET", "/system_stats", Fault{.status = 200, .body = R"({"devices":[]})"});
    EXPECT_EQ(json::to_text(free()),
              R"({"ok":true,"refused":null,"freed":false,"vramFreeBeforeMb":null,)"
              R"("vramFreeAfterMb":null,"waitedMs":0,"error":"The instance doesn't report free )"
              R"(VRAM, so the release couldn't be confirmed."})");
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"GET /queue", "GET /system_stats", "POST /free"}));
}

TEST_F(ComfyFreeTest, AFreeTheInstanceRefusesKeepsTheReadingBefore) {
    const ::tolvane::testing::CapturedLog log("off,gpu=warn");
    script("POST", "/free", Fault{.status = 404, .body = "{}"});
    const FreeResult result = free();
    // The free failed, so no later reading was taken, and the figure from before stands in both
    // fields: 12288 and 12288.
    EXPECT_EQ(json::to_text(result),
              fmt::format(R"({{"ok":false,"refused":null,"freed":false,"vramFreeBeforeMb":{},)"
                          R"("vramFreeAfterMb":{},"waitedMs":0,)"
                          R"("error":"ComfyUI /free answered 404 Not Found"}})",
                          BUSY_MB, BUSY_MB));
    EXPECT_NE(log.text().find("POST /free failed"), std::string::npos);
    EXPECT_NE(log.text().find("error=ComfyUI /free answered 404 Not Found"), std::string::npos);
}

TEST_F(ComfyFreeTest, WithoutTheIdleCheckNoQueueIsRead) {
    // This queue would refuse the free if it were read. That the models are freed anyway, and that
    // the first request is for the stats, shows the check was skipped.
    answer_queue(R"({"queue_running":[[0,"p1",{}]],"queue_pending":[]})");
    EXPECT_TRUE(free(ConfirmIdle::No).freed);
    EXPECT_EQ(requests().front(), "GET /system_stats");
}

TEST_F(ComfyFreeTest, ARunningJobOfTheRealQueueRefusesTheFree) {
    const ::tolvane::testing::CapturedLog log("off,gpu=info");
    // Holds the job after its first of three steps, so it is certain to be running when the queue
    // is read and the test does not race its end.
    m_standin->jobs().script_next({.hold_after_step = 1});
    http::HttpClient client;
    ASSERT_TRUE(client.send({.method = http::Method::Post,
                             .url = base() + "/prompt",
                             .headers = {{"Content-Type", "application/json"}},
                             .body = TINY_PROMPT,
                             .timeout = 5s}));
    // A refusal comes before the first VRAM reading, so both figures are null, and a busy queue is
    // a normal answer that leaves the error null too.
    EXPECT_EQ(json::to_text(free()),
              R"({"ok":false,"refused":"queue_busy","freed":false,"vramFreeBeforeMb":null,)"
              R"("vramFreeAfterMb":null,"waitedMs":0,"error":null})");
    m_standin->jobs().release();
    EXPECT_NE(log.text().find("refusing POST /free — the instance has work in flight"),
              std::string::npos);
    for (const std::string& request : requests()) EXPECT_NE(request, "POST /free");
}

// One scripted answer to GET /queue and what it must lead to. `error` is a format pattern whose {}
// stands for the address, which is unknown while the table is being built.
struct QueueCase {
    std::string what;
    Fault answer;
    std::optional<FreeRefusal> refused;
    std::string error;  // what the error starts with; empty: no error
};

void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.what;
}

class QueueGuard : public ComfyFreeTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueGuard, SendsTheFreeOnlyForAnIdleQueueOfTheRightShape) {
    const QueueCase& c = GetParam();
    script("GET", "/queue", c.answer);
    const FreeResult result = free();
    EXPECT_EQ(result.refused, c.refused);
    // In these rows the free itself is answered normally, so success and refusal are exact
    // opposites.
    EXPECT_EQ(result.ok, !c.refused);
    if (c.error.empty()) {
        EXPECT_EQ(result.error, std::nullopt);
    } else {
        // `fmt::runtime` is needed because the pattern comes from the row and cannot be checked at
        // compile time. Patterns without {} ignore the address passed to them.
        const std::string expected = fmt::format(fmt::runtime(c.error), base());
        // Compares only the start of the message, since the tail of a parse or connection error is
        // left open by the table. A missing error becomes an empty string and fails the
        // comparison.
        EXPECT_EQ(result.error.value_or("").substr(0, expected.size()), expected);
    }
    const auto sent = requests();
    // The refusal has to hold on the wire too: a refused row sends no POST /free, an accepted one
    // sends exactly one.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "POST /free"), c.refused ? 0 : 1);
}

const std::string NOT_A_QUEUE =
    "{} did not return a ComfyUI queue: expected an object whose queue_running and queue_pending "
    "are lists";

// A missing list counts as empty, so "{}" is idle and the free goes out. A list that is present
// but is an object or null makes the queue unknown, even when the other list is empty or absent.
// Failures of transport and of status end as unknown as well, each with its own message.
INSTANTIATE_TEST_SUITE_P(
    Answers, QueueGuard,
    ::testing::Values(
        QueueCase{"an empty object", {.status = 200, .body = "{}"}, std::nullopt, ""},
        QueueCase{"both lists empty",
                  {.status = 200, .body = R"({"queue_running":[],"queue_pending":[]})"},
                  std::nullopt,
                  ""},
        QueueCase{"a pending entry",
                  {.status = 200, .body = R"({"queue_running":[],"queue_pending":[[1,"p"]]})"},
                  FreeRefusal::QueueBusy,
                  ""},
        QueueCase{
            "an array", {.status = 200, .body = "[]"}, FreeRefusal::QueueUnknown, NOT_A_QUEUE},
        QueueCase{"a string",
                  {.status = 200, .body = R"("idle")"},
                  FreeRefusal::QueueUnknown,
                  NOT_A_QUEUE},
        QueueCase{"a list that is an object",
                  {.status = 200, .body = R"({"queue_running":{},"queue_pending":[]})"},
                  FreeRefusal::QueueUnknown,
                  NOT_A_QUEUE},
        QueueCase{"a list that is null",
                  {.status = 200, .body = R"({"queue_pending":null})"},
                  FreeRefusal::QueueUnknown,
                  NOT_A_QUEUE},
        QueueCase{"not JSON",
                  {.status = 200, .body = "not json"},
                  FreeRefusal::QueueUnknown,
                  "{} did not return a ComfyUI queue: "},
        QueueCase{"a server error",
                  {.status = 500, .body = "{}"},
                  FreeRefusal::QueueUnknown,
                  "ComfyUI /queue answered 500 Internal Server Error"},
        QueueCase{"no answer in time",
                  {.break_answer = BreakAnswer::NeverAnswer},
                  FreeRefusal::QueueUnknown,
                  "No response from {} within 0.3s."},
        QueueCase{"a dropped connection",
                  {.break_answer = BreakAnswer::DropConnection},
                  FreeRefusal::QueueUnknown,
                  "Could not reach {}: "}));

// The names are picked by the variant's index and so must follow the order of its alternatives.
std::string outcome_text(const EvictionOutcome& outcome) {
    constexpr const char* NAMES[] = {"Released", "Declined", "TimedOut", "Failed", "NoAction"};
    return std::string(NAMES[outcome.index()]) + ": " + reason_text(outcome);
}

// `release_delay` decides whether the free can be confirmed in the window; `fault`, if set,
// replaces the answer of one path.
struct EvictionCase {
    std::string what;
    std::chrono::milliseconds release_delay;
    std::optional<std::pair<std::string, Fault>> fault;  // path and its scripted answer
    std::string outcome;
};

void PrintTo(const EvictionCase& c, std::ostream* out) {
    *out << c.what;
}

class ComfyEvictionCase : public ComfyFreeTest,
                          public ::testing::WithParamInterface<EvictionCase> {};

TEST_P(ComfyEvictionCase, RecordsWhatTheFreeDid) {
    const EvictionCase& c = GetParam();
    start(c.release_delay);
    if (c.fault) {
        // The table gives only the path. The free is the one route here that is posted; the queue
        // is read with GET.
        script(c.fault->first == "/free" ? "POST" : "GET", c.fault->first, c.fault->second);
    }
    const ::tolvane::testing::CapturedLog log("off,gpu=info");
    EXPECT_EQ(outcome_text(evict()), c.outcome);
    EXPECT_NE(log.text().find("coordinated ComfyUI eviction finished"), std::string::npos);
    EXPECT_EQ(m_state.change_counter(), 0u);
}

// A release delay of 600s outlasts the confirmation window, yet the outcome is Released: an
// accepted free counts as acted on, confirmed or not. Both queue rows end as Declined, since
// nothing was sent, and only the rejected free is Failed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ComfyEvictionCase,
    ::testing::Values(
        EvictionCase{"confirmed", 3s, std::nullopt, "Released: the backend acted"},
        EvictionCase{"accepted, never confirmed", 600s, std::nullopt,
                     "Released: the backend acted"},
        EvictionCase{"a busy queue", 3s,
                     std::pair{std::string("/queue"),
                               Fault{.status = 200, .body = R"({"queue_running":[[0,"p"]]})"}},
                     "Declined: ComfyUI has work in flight, so its models were left loaded"},
        EvictionCase{"an unreadable queue", 3s,
                     std::pair{std::string("/queue"), Fault{.status = 200, .body = "[]"}},
                     "Declined: ComfyUI's queue couldn't be read, so its models were left loaded"},
        EvictionCase{"a refused free", 3s,
                     std::pair{std::string("/free"), Fault{.status = 404, .body = "{}"}},
                     "Failed: ComfyUI /free answered 404 Not Found"}));

TEST_F(ComfyFreeTest, AnEvictionStillRunningAfter30SecondsIsAbandoned) {
    const ::tolvane::testing::CapturedLog log("off,gpu=warn");
    // Keeps the free's request open, so the work cannot finish and only the budget can end the
    // eviction.
    script("POST", "/free", Fault{.break_answer = BreakAnswer::NeverAnswer});
    // The eviction blocks on its budget, so it runs on another thread while this one watches the
    // request log and moves the clock.
    auto running = std::async(std::launch::async, [&] {
        evict_comfy_models(m_state, {.base_url = base(), .timeouts = SHORT}, m_clock, m_executor);
    });
    while (requests().empty() || requests().back() != "POST /free") std::this_thread::yield();
    // Parked on its budget, the eviction cannot end until the clock reaches it.
    m_clock.wait_for_waiters(1);
    // Stops at 29.999s, one step short of the budget.
    m_clock.advance(30s - 1ms);
    // The eviction must still be parked on the clock here. A waiter count of zero would mean it
    // gave up early, which polling the future alone could miss if its thread had not quite
    // returned.
    EXPECT_EQ(m_clock.waiters(), 1U) << "ended before its budget";
    EXPECT_EQ(running.wait_for(0ms), std::future_status::timeout);
    m_clock.advance(1ms);
    // Waits for the eviction to return, so its outcome is in the state before it is taken below;
    // an exception thrown on that thread would surface here.
    running.get();
    const auto outcome = m_state.take_eviction_outcome(RemoteService::Comfy);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<eviction::TimedOut>(*outcome));
    EXPECT_NE(log.text().find("coordinated ComfyUI eviction timed out — releasing the pool slot "
                              "regardless"),
              std::string::npos);
    EXPECT_NE(log.text().find("budget_s=30"), std::string::npos);
    // Cuts the free's request and waits for its thread, which logs as it ends, while the
    // log is still captured.
    m_standin->stop();
    m_executor.join();
}

}  // namespace
}  // namespace tolvane::gpu_coordination
