// The host poller and its supervisor on a virtual clock at the real scale:
// the 20 s interval, the 60/120/240/300 s back-off with one warning per run
// of failures, a new poll within 500 ms of a change, and the supervisor's
// 15 s reconciliation of pollers, readings, probe records and the remote
// unload actions.

#include "gpu_coordination/poller.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat_host_peer.hpp"
#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/poller_supervisor.hpp"
#include "support/captured_log.hpp"

namespace tolvane::gpu_coordination {
namespace {

using imagegen::comfy::ComfySettings;
using imagegen::comfy::ServerTimeouts;
using standins::Fault;

constexpr ServerTimeouts SHORT_COMFY{.request = 2s, .quick = 400ms, .transfer = 2s};

// Compares whole paths, so "/other/system_stats" does not count as "/system_stats"; the supervisor
// test depends on that difference.
std::size_t count_of(const standins::RequestLog& log, std::string_view path) {
    std::size_t n = 0;
    for (const auto& entry : log.entries()) n += entry.path == path ? 1 : 0;
    return n;
}

std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PollerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto comfy = standins::comfyui::ComfyStandin::start(
            {.card = {.clock = &m_clock}, .clock = &m_clock});
        ASSERT_TRUE(comfy.has_value());
        m_comfy = std::move(*comfy);
    }
    void TearDown() override { stop(); }

    // Call it once in a test: assigning to a thread that is still joinable ends the program. The
    // target is moved into the lambda, so it lives as long as the thread that reads it.
    void start(PollTarget target) {
        m_thread = std::thread([this, target = std::move(target)] {
            run_host_poller(
                target, m_state, m_stop,
                {.clock = &m_clock, .chat_limits = SHORT_LIMITS, .comfy_timeouts = SHORT_COMFY});
        });
    }
    void stop() {
        // Cancelling has to come before the join, which would otherwise wait for a loop that has
        // not been told to end. A test that started no poller passes through as well, thanks to
        // the joinable check.
        m_stop.cancel();
        if (m_thread.joinable()) m_thread.join();
    }
    PollTarget comfy_target() const {
        return {.key = "gpu", .label = "gpu", .comfy_base_url = m_comfy->base_url(), .chat = {}};
    }

    // Steps the clock 500 ms at a time for `span`, each step once the poller
    // sleeps again, and gives the virtual instants (in ms from the start) at
    // which a /system_stats request arrived. `at_step` runs before each step.
    std::vector<long> poll_times(
        std::chrono::milliseconds span, const std::function<void(long)>& at_step = [](long) {}) {
        std::vector<long> times;
        std::size_t seen = 0;
        for (long ms = 0; ms <= span.count(); ms += POLL_SLICE.count()) {
            // The poller asleep means its work for this instant is over, so the requests counted
            // next belong to this step. Without the wait a late request would be put down to a
            // later instant.
            m_clock.wait_for_waiters(1);
            const std::size_t now = count_of(m_comfy->server().request_log(), "/system_stats");
            // Each request not seen before is noted under the current step, two in one step giving
            // the same instant twice.
            for (; seen < now; ++seen) times.push_back(ms);
            // Runs after the count and before the clock moves, so a change made at 7000 ms can
            // first show at 7500 ms.
            at_step(ms);
            // The last step advances too: a span of 60 s takes 121 steps and leaves the clock at
            // 60.5 s.
            m_clock.advance(POLL_SLICE);
        }
        return times;
    }

    VirtualClock m_clock;
    std::shared_ptr<GpuCoordinationState> m_state = std::make_shared<GpuCoordinationState>();
    std::unique_ptr<standins::comfyui::ComfyStandin> m_comfy;
    CancellationToken m_stop;
    std::thread m_thread;
};

TEST(Backoff, DoublesFromAMinuteToFiveMinutes) {
    const std::vector<long> expected{60, 120, 240, 300, 300, 300};
    for (std::uint32_t failures = 1; failures <= expected.size(); ++failures) {
        // The fourth failure would double to 480 s and is held at 300 s.
        EXPECT_EQ(backoff_after(failures).count(), expected[failures - 1]) << failures;
    }
    // Doubling this many times would overflow, so the cap must hold however long the failures go
    // on.
    EXPECT_EQ(backoff_after(std::numeric_limits<std::uint32_t>::max()).count(), 300);
}

TEST_F(PollerTest, PollsEveryTwentySecondsAndPublishes) {
    start(comfy_target());
    EXPECT_EQ(poll_times(60s), (std::vector<long>{0, 20'000, 40'000, 60'000}));
    const auto pools = m_state->published_pools().read(m_clock.monotonic_now());
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0].host_key, "gpu");
    // The last poll was at 60 s and the clock stands at 60.5 s, so the reading is fresh.
    EXPECT_FALSE(pools[0].stale);
}

TEST_F(PollerTest, BacksOffWithOneWarningPerRunOfFailures) {
    testing::CapturedLog log("off,gpu=info");
    m_comfy->server().faults().set("GET", "/system_stats", Fault{.status = 503, .body = "{}"});
    start(comfy_target());
    // Failures at 0, 60, 180, 420, 720 s; it answers again from 900 s, polled at 1020 s.
    const auto times = poll_times(1070s, [&](long ms) {
        // Clearing the fault does not hasten anything: after the failure at 720 s the next poll is
        // due 300 s later, at 1020 s.
        if (ms == 900'000) m_comfy->server().faults().clear();
        // Falls between the good poll at 1040 s and the one at 1060 s, which then opens a second
        // run of failures.
        if (ms == 1'050'000) {
            m_comfy->server().faults().set("GET", "/system_stats",
                                           Fault{.status = 500, .body = "{}"});
        }
    });
    // After the recovery at 1020 s the gap is back to 20 s, so success resets the back-off.
    EXPECT_EQ(times, (std::vector<long>{0, 60'000, 180'000, 420'000, 720'000, 1'020'000, 1'040'000,
                                        1'060'000}));
    // The run of failures after the recovery warns again.
    EXPECT_EQ(occurrences(log.text(), "remote GPU poll failed — backing off"), 2u);
}

TEST_F(PollerTest, AChangeMakesItPollAgainWithinHalfASecond) {
    start(comfy_target());
    const auto times = poll_times(12s, [&](long ms) {
        // The poller looks for changes between slices of its sleep, so it polls at 7500 ms, well
        // before the regular 20 s. The 12 s span ends before any further poll is due.
        if (ms == 7'000) m_state->note_change();
    });
    EXPECT_EQ(times, (std::vector<long>{0, 7'500}));
}

TEST_F(PollerTest, ProbesAgainBeforeEveryPollAfterAFailure) {
    auto chat = standins::chat_host::ChatHost::start(
        {.mode = standins::chat_host::ChatHostMode::Silent, .clock = &m_clock});
    ASSERT_TRUE(chat.has_value());
    PollTarget target{.key = "llm",
                      .label = "llm",
                      .comfy_base_url = {},
                      .chat = ChatTarget{.provider_id = "p1",
                                         .label = "Box",
                                         .base_url = (*chat)->openai_base_url(),
                                         .management_root = (*chat)->base_url()}};
    start(target);
    // Silent: the probe and /api/ps time out, so every cycle is a failure and probes again.
    for (int cycle = 0; cycle < 2; ++cycle) {
        m_clock.wait_for_waiters(1);
        // Advances 60 s and then 120 s, the whole back-off each time, which together with the
        // first cycle makes three.
        m_clock.advance(backoff_after(static_cast<std::uint32_t>(cycle + 1)));
    }
    m_clock.wait_for_waiters(1);
    const auto& log = (*chat)->server().request_log();
    EXPECT_EQ(count_of(log, "/api/version"), 3u);
    EXPECT_EQ(count_of(log, "/api/ps"), 3u);
    // The failed probe must leave no record, or the next cycles would reuse it and send fewer
    // version requests.
    EXPECT_FALSE(m_state->capabilities().cached("p1").has_value());
}

TEST_F(PollerTest, ReusesAProbeRecordForThreeHundredSeconds) {
    auto chat = standins::chat_host::ChatHost::start({.clock = &m_clock});
    ASSERT_TRUE(chat.has_value());
    start({.key = "llm",
           .label = "llm",
           .comfy_base_url = {},
           .chat = ChatTarget{.provider_id = "p1",
                              .label = "Box",
                              .base_url = (*chat)->openai_base_url(),
                              .management_root = (*chat)->base_url()}});
    const auto& log = (*chat)->server().request_log();
    // Polls at 0, 20, ..., 300 s reuse the probe of 0 s; the one at 320 s probes again.
    for (int poll = 1; poll <= 16; ++poll) {
        m_clock.wait_for_waiters(1);
        // The sixteenth round stands at 300 s, where a record exactly that old is still reused.
        // The last advance then leads to 320 s and the second probe.
        EXPECT_EQ(count_of(log, "/api/version"), 1u) << poll;
        m_clock.advance(POLL_INTERVAL);
    }
    m_clock.wait_for_waiters(1);
    EXPECT_EQ(count_of(log, "/api/version"), 2u);
    // Sixteen polls in the loop and one after it, each asking for the loaded models whether or not
    // it probed.
    EXPECT_EQ(count_of(log, "/api/ps"), 17u);
}

// Records what the supervisor asks of the memory manager.
struct RecordingRegistry {
    std::vector<std::string> calls;
    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // supervisor that is given them.
    RemoteUnloadRegistry hook() {
        return {
            .register_action =
                [this](RemoteService service, std::string host, RemoteUnloadAction action) {
                    // A missing action is written into the text, so an expected "comfy @host" also
                    // asserts that an action came with it.
                    calls.push_back(std::string(service == RemoteService::Chat ? "chat" : "comfy") +
                                    " @" + host + (action ? "" : " without action"));
                },
            .deregister =
                [this](RemoteService service) {
                    calls.push_back(
                        std::string(service == RemoteService::Chat ? "-chat" : "-comfy"));
                }};
    }
};

class SupervisorTest : public PollerTest {
protected:
    void make_supervisor() {
        m_supervisor = std::make_unique<PollerSupervisor>(
            m_state, [this] { return TextResult<std::vector<chat::ModelProvider>>(m_providers); },
            m_registry.hook(),
            SupervisorOptions{.settings = [this] { return m_settings; },
                              .poller = {.clock = &m_clock,
                                         .chat_limits = SHORT_LIMITS,
                                         .comfy_timeouts = SHORT_COMFY}});
    }
    void TearDown() override {
        m_supervisor.reset();
        PollerTest::TearDown();
    }

    // Changes the settings and nothing else; pollers follow at the next reconciliation.
    void coordinate_comfy(std::string base_url) {
        m_settings.enabled = true;
        m_settings.coordinate_gpu = true;
        m_settings.base_url = std::move(base_url);
    }
    std::string comfy_key() const {
        return "127.0.0.1:" + std::to_string(m_comfy->server().port());
    }

    ComfySettings m_settings;
    std::vector<chat::ModelProvider> m_providers;
    RecordingRegistry m_registry;
    std::unique_ptr<PollerSupervisor> m_supervisor;
};

TEST_F(SupervisorTest, ReconcilesPollersReadingsRecordsAndUnloadActions) {
    make_supervisor();
    coordinate_comfy(m_comfy->base_url());
    // Names under ".invalid" are reserved and never resolve, so this poller fails without touching
    // a real host, and its target is still reconciled.
    m_providers = {{.id = "p1",
                    .kind = chat::ProviderKind::Ollama,
                    .label = "Box",
                    .base_url = "http://llm.invalid:11434",
                    .coordination_enabled = true}};
    m_supervisor->tick();
    EXPECT_EQ(m_supervisor->polled_hosts(),
              (std::vector<std::string>{comfy_key(), "llm.invalid:11434"}));
    EXPECT_EQ(m_registry.calls,
              (std::vector<std::string>{"comfy @" + comfy_key(), "chat @llm.invalid:11434"}));

    // Nothing changed: nothing is registered again, no poller restarted.
    m_supervisor->tick();
    EXPECT_EQ(m_registry.calls.size(), 2u);

    // Only the path changes: the action follows, the poller keeps its address.
    m_clock.wait_for_waiters(2);
    // Host and port stay the same and so does the pool's key, while the unload key holds the full
    // address and therefore changes.
    coordinate_comfy(m_comfy->base_url() + "/other");
    m_supervisor->tick();
    EXPECT_EQ(m_registry.calls.back(), "comfy @" + comfy_key());
    EXPECT_EQ(m_registry.calls.size(), 3u);
    // Both pollers are made to poll again within one slice. The running one still asks the old
    // path, giving two requests there and none under "/other".
    m_state->note_change();
    m_clock.advance(POLL_SLICE);
    m_clock.wait_for_waiters(2);
    EXPECT_EQ(count_of(m_comfy->server().request_log(), "/other/system_stats"), 0u);
    EXPECT_EQ(count_of(m_comfy->server().request_log(), "/system_stats"), 2u);

    // Coordination off everywhere: every poller stops, readings and records go.
    m_state->capabilities().store("p1",
                                  BackendCapabilities::unreachable({}, m_clock.monotonic_now()));
    m_settings.coordinate_gpu = false;
    m_providers.clear();
    m_supervisor->tick();
    EXPECT_TRUE(m_supervisor->polled_hosts().empty());
    EXPECT_TRUE(m_state->published_pools().read(m_clock.monotonic_now()).empty());
    EXPECT_FALSE(m_state->capabilities().cached("p1").has_value());
    // The last two calls are the removals, ComfyUI before chat.
    EXPECT_EQ(std::vector<std::string>(m_registry.calls.end() - 2, m_registry.calls.end()),
              (std::vector<std::string>{"-comfy", "-chat"}));
}

TEST_F(SupervisorTest, RunsItsReconciliationEveryFifteenSeconds) {
    make_supervisor();
    CancellationToken stop;
    std::thread running([&] { m_supervisor->run(stop); });
    // One sleeper means the supervisor has done its first round, with nothing coordinated yet.
    // Settings are changed while it sleeps, so its thread does not read them at the same moment.
    m_clock.wait_for_waiters(1);
    EXPECT_TRUE(m_supervisor->polled_hosts().empty());
    coordinate_comfy(m_comfy->base_url());
    m_clock.advance(14s);
    m_clock.wait_for_waiters(1);
    // At 14 s the new settings are still unnoticed; one more second brings the next round.
    EXPECT_EQ(count_of(m_comfy->server().request_log(), "/system_stats"), 0u);
    m_clock.advance(1s);
    // The supervisor and the new poller both asleep.
    m_clock.wait_for_waiters(2);
    // A new poller polls at once, without first waiting out its own 20 s interval.
    EXPECT_EQ(count_of(m_comfy->server().request_log(), "/system_stats"), 1u);
    // The run loop must have ended before the teardown destroys the supervisor it runs on, hence
    // the cancel and join inside the test.
    stop.cancel();
    running.join();
}

}  // namespace
}  // namespace tolvane::gpu_coordination
