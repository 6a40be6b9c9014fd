// The progress socket against the stand-in: what its reader hands on, the
// bounded channel, the opening failures and the reader's end.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "comfyui_standin/standin_fixture.hpp"
#include "imagegen/comfy/progress_message.hpp"
#include "imagegen/comfy/progress_socket.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::comfyui::JobScript;
using tolvane::testing::tiny_graph;

// The table is indexed by the variant's alternative index, so its order has to follow the order of
// alternatives in ProgressEvent. A new or moved alternative needs the same change here, or the
// names no longer fit the events.
const char* kind_of(const ProgressEvent& event) {
    constexpr const char* NAMES[] = {"status", "executing", "progress",   "executed",
                                     "cached", "error",     "interrupted"};
    return NAMES[event.index()];
}

class ProgressSocketTest : public tolvane::testing::StandinFixture {
protected:
    TextResult<ProgressSocket> open(const std::string& client_id, SocketLimits limits = {}) {
        const auto url = progress_socket_url(m_standin->base_url(), client_id);
        EXPECT_TRUE(url.has_value());
        return open_progress_socket(*url, m_runtime.async_executor(), limits);
    }
    // The next event within a few real seconds, or what ended the wait.
    static ChannelReceive next(ProgressReceiver& events) {
        // The deadline is an absolute point on the real monotonic clock, so an event that never
        // comes ends the wait after 5 seconds instead of hanging the test.
        return events.receive_until(system_clock().monotonic_now() + 5s, system_clock());
    }
    // Takes events until something other than an event arrives. That has to be the closed channel:
    // a timeout is recorded as a failure, but the kinds gathered so far are still returned.
    static std::vector<std::string> kinds_until_closed(ProgressReceiver& events) {
        std::vector<std::string> kinds;
        for (;;) {
            ChannelReceive received = next(events);
            if (!std::holds_alternative<ProgressEvent>(received)) {
                EXPECT_TRUE(std::holds_alternative<ChannelClosed>(received));
                return kinds;
            }
            kinds.push_back(kind_of(std::get<ProgressEvent>(received)));
        }
    }
    // As a fixture member the runtime outlives the sockets, which are locals of the test bodies
    // and run their readers on its executor.
    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 1}};
};

TEST_F(ProgressSocketTest, HandsOnTheMessagesItUnderstandsInOrder) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    // Taking the greeting first means that the "status" at the head of the expected list belongs
    // to the job.
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));  // the greeting
    queue("client-a", tiny_graph(2));
    std::vector<std::string> kinds;
    // An executing event without a node marks the end of the job. It gets a name of its own
    // because kind_of() calls it "executing" like the per-node events, and the loop needs to know
    // when to stop.
    while (kinds.empty() || kinds.back() != "executing-end") {
        ChannelReceive received = next(socket->events);
        ASSERT_TRUE(std::holds_alternative<ProgressEvent>(received));
        const ProgressEvent& event = std::get<ProgressEvent>(received);
        const auto* executing = std::get_if<ExecutingEvent>(&event);
        kinds.push_back(executing && !executing->node ? "executing-end" : kind_of(event));
    }
    // execution_start and execution_success are not understood and never arrive.
    EXPECT_EQ(kinds, (std::vector<std::string>{"status", "cached", "executing", "executing",
                                               "progress", "progress", "executing", "executing",
                                               "executed", "status", "executing-end"}));
}

TEST_F(ProgressSocketTest, AFullChannelHoldsSixtyFourEventsAndLosesNone) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));  // the greeting
    // 150 steps give more events than the channel can hold, so the reader has to stop partway
    // while nobody receives.
    queue("client-a", tiny_graph(150));
    // Nobody takes: the reader fills the channel and waits there.
    for (int i = 0; i < 200 && socket->events.pending() < PROGRESS_CHANNEL_CAPACITY; ++i) {
        // Polls for at most 200 times 10 ms, about 2 seconds, and stops early once the channel is
        // full.
        std::this_thread::sleep_for(10ms);
    }
    // A reader that ignored the bound would go on adding events during this pause, and the
    // equality check below would then see more than the capacity.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(socket->events.pending(), PROGRESS_CHANNEL_CAPACITY);

    // Starting from 0 makes the first step have to be 1, and each later one exactly one higher. A
    // lost, repeated or reordered step therefore fails at the step where it happens.
    std::uint32_t last_step = 0;
    bool ended = false;
    while (!ended) {
        ChannelReceive received = next(socket->events);
        ASSERT_TRUE(std::holds_alternative<ProgressEvent>(received));
        const ProgressEvent& event = std::get<ProgressEvent>(received);
        if (const auto* step = std::get_if<ProgressStepEvent>(&event)) {
            ASSERT_EQ(step->value, last_step + 1);
            last_step = step->value;
        }
        const auto* executing = std::get_if<ExecutingEvent>(&event);
        ended = executing && !executing->node;
    }
    // The run of consecutive values alone would also hold for a job cut short, so the last step is
    // checked against the graph's 150.
    EXPECT_EQ(last_step, 150U);
}

TEST_F(ProgressSocketTest, ABrokenHandshakeNamesWhatHappened) {
    m_standin->server().faults().set("GET", "/ws", {.status = 503, .count = 1});
    const auto refused = open("client-a");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("ComfyUI progress socket refused the connection: "))
        << refused.error();

    m_standin->server().faults().set("GET", "/ws",
                                     {.break_answer = BreakAnswer::NeverAnswer, .count = 1});
    // The handshake limit is shortened to 200 ms so that the silent server is given up quickly.
    // The error text shows that limit in seconds, as 0.2s.
    const auto silent = open("client-a", {.handshake = 200ms});
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(silent.error(), "ComfyUI progress socket did not complete its handshake within 0.2s");

    const auto secure =
        open_progress_socket("wss://127.0.0.1:1/ws?clientId=a", m_runtime.async_executor());
    ASSERT_FALSE(secure.has_value());
    EXPECT_TRUE(secure.error().starts_with("ComfyUI progress socket refused the connection: "));
}

TEST_F(ProgressSocketTest, DroppingTheReceiverEndsAReaderWaitingOnASilentServer) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    // With the greeting taken and no job queued, the reader has nothing to hand on and waits for
    // the server.
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));
    // The task is moved out of the socket so that the test can still wait for the reader after the
    // receiver is gone.
    Task<void> reader = std::move(socket->reader);
    // Shows that the reader is still running before the drop, so its end further down can be put
    // down to the dropped receiver.
    EXPECT_FALSE(reader.wait_for(100ms));
    { ProgressReceiver dropped = std::move(socket->events); }
    EXPECT_TRUE(reader.wait_for(2s));
}

TEST_F(ProgressSocketTest, TheChannelClosesAfterTheBufferedEventsWhenTheServerStops) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    queue("client-a", tiny_graph(2));
    // Give the job time to finish, then take the server away under the reader.
    std::this_thread::sleep_for(300ms);
    m_standin->stop();
    // Nothing was received before the server stopped, so these kinds come from what was buffered,
    // starting with the greeting.
    const auto kinds = kinds_until_closed(socket->events);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), "status");
    // The job's last message is the executing event without a node, which kind_of() names plain
    // "executing". Finding it at the back shows that the stop did not cut off the end of the
    // buffer.
    EXPECT_EQ(kinds.back(), "executing");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
