// The parks on a virtual clock: a chat send behind a render ends resolved,
// cancelled or timed out, a render behind a chat reply always looks one
// interval late, and both announce and resolve exactly once, in order.

#include "gpu_coordination/contention.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "infra/json/codec.hpp"
#include "virtual_time.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;
using testing::drive;

const std::string HOST = "gpu-box:8188";

// Keeps both kinds of payload as JSON text in one list, so a test can check their order and count
// with a single comparison. The mutex is needed because parks on several threads can share one
// recorder.
class RecordedEvents final : public WaitEvents {
public:
    void announce(const GpuWaiting& waiting) override { add(json::to_text(waiting)); }
    void resolve(const GpuWaitingResolved& resolved) override { add(json::to_text(resolved)); }

    // Returns a copy made under the lock, so the caller compares without holding it.
    std::vector<std::string> sent() const {
        const std::lock_guard guard(m_mutex);
        return m_sent;
    }

private:
    void add(std::string payload) {
        const std::lock_guard guard(m_mutex);
        m_sent.push_back(std::move(payload));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_sent;
};

// The text a park's announcement must match character for character, field order included. Doubled
// braces come out as single ones. sinceMs is fixed at 0, so this fits only waits announced with
// that value.
std::string waiting(std::string_view kind, std::uint64_t timeout_ms) {
    return fmt::format(R"({{"poolHost":"{}","waiting":"{}","sinceMs":0,"timeoutMs":{}}})", HOST,
                       kind, timeout_ms);
}

// The event carries no cancelled field: a cancelled park and a timed-out one both report resolved
// false, and only the returned outcome tells them apart.
std::string resolved(std::string_view kind, std::uint64_t waited_ms, bool resolved) {
    return fmt::format(R"({{"poolHost":"{}","waiting":"{}","waitedMs":{},"resolved":{}}})", HOST,
                       kind, waited_ms, resolved);
}

class ParkTest : public ::testing::Test {
protected:
    // The pool's count as the memory manager would read it, 0 from `ends_at` on.
    InFlightReader busy_until(std::chrono::seconds ends_at) {
        // The start is taken when the reader is built, not when it is first called, so ends_at
        // counts from here. With 42s the reader gives 1 at 41 seconds and 0 at 42; with 0s it
        // gives 0 at once. It captures this and must not outlive the fixture.
        const Clock::Instant start = m_clock.monotonic_now();
        return
            [this, start, ends_at] { return m_clock.monotonic_now() - start < ends_at ? 1u : 0u; };
    }

    // Runs the park under drive, which moves the virtual clock, and hands each step's number to
    // the callback so that a test can act in the middle of the wait.
    GpuWaitOutcome chat_park(InFlightReader renders, const std::function<void(int)>& each) {
        return drive<GpuWaitOutcome>(
            m_clock,
            [&] { return park_chat_behind_render(HOST, renders, m_cancels, m_events, m_clock); }, 1,
            each);
    }

    VirtualClock m_clock;
    WaitCancels m_cancels;
    RecordedEvents m_events;
};

struct ChatParkCase {
    std::string what;
    std::chrono::seconds render_ends;
    int cancel_at;  // seconds into the park; -1: no cancel during it
    bool cancel_before;
    // The whole expected result. Flags left out of the initialiser keep the type's defaults, which
    // is how the timeout case stands for neither resolved nor cancelled.
    GpuWaitOutcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. A failing case then shows its sentence instead of raw bytes.
void PrintTo(const ChatParkCase& c, std::ostream* out) {
    *out << c.what;
}

class ChatPark : public ParkTest, public ::testing::WithParamInterface<ChatParkCase> {};

TEST_P(ChatPark, EndsAsExactlyOneOfResolvedCancelledOrTimedOut) {
    const ChatParkCase& c = GetParam();
    // No park exists yet at this point. The case that sets this flag expects the wait to run on to
    // 5000 ms, so an early cancel must not be remembered for a later park.
    if (c.cancel_before) m_cancels.cancel_wait(HOST);
    const GpuWaitOutcome outcome = chat_park(busy_until(c.render_ends), [&](int second) {
        if (second == c.cancel_at) m_cancels.cancel_wait(HOST);
    });
    // Comparing the JSON checks the serialised fields together and prints both sides readably on a
    // mismatch.
    EXPECT_EQ(json::to_text(outcome), json::to_text(c.outcome));
    // Equality of the whole list also fails on a repeated, missing or swapped event. The announced
    // limit is 1800000 ms, or 30 minutes.
    EXPECT_EQ(m_events.sent(),
              (std::vector<std::string>{
                  waiting("chat_behind_render", 1800000),
                  resolved("chat_behind_render", c.outcome.waited_ms, c.outcome.resolved)}));
}

// The waits show how the park looks. With nothing rendering it waits 0 ms, so it looks before its
// first sleep. A cancel at step 3 is noticed at 4000 ms, the end of the interval it falls in. A
// render of 100000 s outlasts the cap, so the wait stops at 1800000 ms.
INSTANTIATE_TEST_SUITE_P(
    Ends, ChatPark,
    ::testing::Values(ChatParkCase{"nothing rendering: both events at once",
                                   0s,
                                   -1,
                                   false,
                                   {.pool_host = HOST, .resolved = true, .waited_ms = 0}},
                      ChatParkCase{"the render finishes",
                                   42s,
                                   -1,
                                   false,
                                   {.pool_host = HOST, .resolved = true, .waited_ms = 42000}},
                      ChatParkCase{"cancelled within one interval",
                                   1000s,
                                   3,
                                   false,
                                   {.pool_host = HOST, .cancelled = true, .waited_ms = 4000}},
                      ChatParkCase{"a cancel before the park leaves it alone",
                                   5s,
                                   -1,
                                   true,
                                   {.pool_host = HOST, .resolved = true, .waited_ms = 5000}},
                      ChatParkCase{"the render hard cap runs out",
                                   100000s,
                                   -1,
                                   false,
                                   {.pool_host = HOST, .waited_ms = 1800000}}));

TEST_F(ParkTest, OneCancelEndsEveryChatParkOnItsHostAndNoOther) {
    // Atomic because the test thread writes it while the other host's park reads it.
    std::atomic<std::uint32_t> other_renders{1};
    const InFlightReader rendering = [] { return 1u; };
    // The host and reader are copied into the task because these parameters are gone once park_on
    // returns. The launch policy forces a real thread, since all three parks must sleep at the
    // same time.
    auto park_on = [&](std::string host, InFlightReader renders) {
        return std::async(std::launch::async, [this, host, renders] {
            return park_chat_behind_render(host, renders, m_cancels, m_events, m_clock);
        });
    };
    auto first = park_on(HOST, rendering);
    auto second = park_on(HOST, rendering);
    auto elsewhere = park_on("other:8188", [&] { return other_renders.load(); });
    // All three must be asleep before the cancel and the advance. A park that started later would
    // miss both, and the cancel would not apply to it.
    m_clock.wait_for_waiters(3);

    m_cancels.cancel_wait(HOST);
    m_clock.advance(1s);
    EXPECT_TRUE(first.get().cancelled);
    EXPECT_TRUE(second.get().cancelled);

    // The other park must have taken its look at one second and gone back to sleep before its
    // count drops. Otherwise it could see 0 on that look and end at 1000 ms instead of 2000.
    m_clock.wait_for_waiters(1);
    other_renders = 0;
    m_clock.advance(1s);
    const GpuWaitOutcome other = elsewhere.get();
    EXPECT_TRUE(other.resolved);
    EXPECT_EQ(other.waited_ms, 2000u);
}

struct RenderParkCase {
    std::string what;
    std::chrono::seconds reply_ends;
    bool resolved;
    std::uint64_t waited_ms;
};

void PrintTo(const RenderParkCase& c, std::ostream* out) {
    *out << c.what;
}

class RenderPark : public ParkTest, public ::testing::WithParamInterface<RenderParkCase> {};

// This park takes no cancels and returns only whether the reply ended, so the waited time is
// checked through the resolve event.
TEST_P(RenderPark, LooksOneIntervalAfterEachSleep) {
    const RenderParkCase& c = GetParam();
    const InFlightReader streams = busy_until(c.reply_ends);
    const bool ended = drive<bool>(
        m_clock, [&] { return park_render_behind_chat(HOST, streams, m_events, m_clock); });
    EXPECT_EQ(ended, c.resolved);
    EXPECT_EQ(m_events.sent(),
              (std::vector<std::string>{waiting("render_behind_chat", 120000),
                                        resolved("render_behind_chat", c.waited_ms, c.resolved)}));
}

// A reply that is already over still costs 1000 ms, because this park sleeps before it looks,
// unlike the chat park with its 0 ms. A reply of 7s is seen as ended by the look at 7000 ms, and
// an endless one uses up the 120000 ms budget.
INSTANTIATE_TEST_SUITE_P(
    Ends, RenderPark,
    ::testing::Values(RenderParkCase{"the reply already finished", 0s, true, 1000},
                      RenderParkCase{"the reply finishes", 7s, true, 7000},
                      RenderParkCase{"the budget runs out", 100000s, false, 120000}));

TEST(TypedWaitEvents, HandsEachPayloadToItsEmitterAndShrugsOffFailures) {
    std::vector<std::string> sent;
    // Being generic, one lambda serves as emitter for both payload types. It records before it
    // fails, so the list proves the call was made even though the error goes no further.
    auto failing = [&](const auto& payload) -> TextResult<void> {
        sent.push_back(json::to_text(payload));
        return std::unexpected("no window");
    };
    TypedWaitEvents events(failing, failing);
    events.announce(
        {.pool_host = HOST, .waiting = WaitingKind::RenderBehindChat, .timeout_ms = 120000});
    events.resolve({.pool_host = HOST,
                    .waiting = WaitingKind::RenderBehindChat,
                    .waited_ms = 1000,
                    .resolved = true});
    TypedWaitEvents({}, {}).announce({.pool_host = HOST});  // nothing installed yet
    EXPECT_EQ(sent, (std::vector<std::string>{waiting("render_behind_chat", 120000),
                                              resolved("render_behind_chat", 1000, true)}));
}

}  // namespace
}  // namespace tolvane::gpu_coordination
