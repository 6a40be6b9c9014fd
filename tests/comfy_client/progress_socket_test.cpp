// The progress socket against the stand-in: what its reader hands on over ws
// and over wss, the bounded channel, the opening failures (the TLS checks
// among them) and the reader's end.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/progress_message.hpp"
#include "comfy_client/progress_socket.hpp"
#include "comfyui_standin/standin_fixture.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::comfyui::JobScript;
using tolvane::testing::loopback_identity;
using tolvane::testing::loopback_trust;
using tolvane::testing::tiny_graph;

// The names stand in the order of the alternatives of ProgressEvent, because the variant's index
// picks the entry. A new or moved alternative needs the same change here, or events get the wrong
// name or an index past the array. The returned pointers are to string literals and stay valid.
const char* kind_of(const ProgressEvent& event) {
    constexpr const char* NAMES[] = {"status", "executing", "progress",   "executed",
                                     "cached", "error",     "interrupted"};
    return NAMES[event.index()];
}

enum class Transport { Plain, Tls };

class ProgressSocketTest : public tolvane::testing::StandinFixture {
protected:
    void SetUp() override { start({.tls = loopback_identity()}); }

    // The stand-in's socket over ws, or over wss with its certificate trusted.
    TextResult<ProgressSocket> open(const std::string& client_id, SocketLimits limits = {},
                                    Transport transport = Transport::Plain) {
        const std::string base =
            transport == Transport::Tls ? *m_standin->secure_base_url() : m_standin->base_url();
        const auto url = progress_socket_url(base, client_id);
        EXPECT_TRUE(url.has_value());
        // The trust is passed for plain ws as well, where no certificate is checked. The executor
        // is the fixture's runtime, which runs the reader while the test thread waits on the
        // channel.
        return open_progress_socket(*url, m_runtime.async_executor(), limits, loopback_trust());
    }
    std::size_t socket_requests() const {
        const auto entries = m_standin->server().request_log().entries();
        return std::count_if(entries.begin(), entries.end(),
                             [](const auto& entry) { return entry.path == "/ws"; });
    }
    // The next event within a few real seconds, or what ended the wait.
    static ChannelReceive next(ProgressReceiver& events) {
        // The deadline is worked out anew on each call, so the 5s bound the wait for one event and
        // not the length of a test.
        return events.receive_until(system_clock().monotonic_now() + 5s, system_clock());
    }
    // Anything but an event ends the loop, a timeout included. The expectation tells the two
    // apart: a channel that merely went quiet for 5s fails the test, but the kinds read so far are
    // still returned.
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
    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 1}};
};

class ProgressSocketTransportTest : public ProgressSocketTest,
                                    public ::testing::WithParamInterface<Transport> {};

// The socket is opened and its greeting taken before the job is queued. That way no event of the
// job is missed, and the first "status" in the list below belongs to the job, not to the
// connection.
TEST_P(ProgressSocketTransportTest, HandsOnTheMessagesItUnderstandsInOrder) {
    auto socket = open("client-a", {}, GetParam());
    ASSERT_TRUE(socket.has_value()) << socket.error();
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));  // the greeting
    queue("client-a", tiny_graph(2));
    std::vector<std::string> kinds;
    std::vector<std::string> steps;
    // The job is over at an executing event without a node. The condition looks at the last kind,
    // so the loop takes exactly the events up to that one.
    while (kinds.empty() || kinds.back() != "executing-end") {
        ChannelReceive received = next(socket->events);
        // A timeout or a closed channel stops the test here; otherwise the loop would wait for an
        // end that cannot come.
        ASSERT_TRUE(std::holds_alternative<ProgressEvent>(received));
        const ProgressEvent& event = std::get<ProgressEvent>(received);
        const auto* executing = std::get_if<ExecutingEvent>(&event);
        // kind_of gives "executing" for both forms, so the one without a node gets its own name.
        // This is what the loop condition and the expected list rely on.
        kinds.push_back(executing && !executing->node ? "executing-end" : kind_of(event));
        if (const auto* step = std::get_if<ProgressStepEvent>(&event)) {
            steps.push_back(fmt::format("{}/{}", step->value, step->max));
        }
    }
    // execution_start and execution_success are not understood and never arrive.
    EXPECT_EQ(kinds, (std::vector<std::string>{"status", "cached", "executing", "executing",
                                               "progress", "progress", "executing", "executing",
                                               "executed", "status", "executing-end"}));
    // tiny_graph(2) makes a job of two steps, so value runs from 1 to the max of 2.
    EXPECT_EQ(steps, (std::vector<std::string>{"1/2", "2/2"}));
}

INSTANTIATE_TEST_SUITE_P(Transports, ProgressSocketTransportTest,
                         ::testing::Values(Transport::Plain, Transport::Tls),
                         [](const ::testing::TestParamInfo<Transport>& transport) {
                             // Becomes part of the test's name, which may hold only letters and
                             // digits here, so the enum is turned into a word.
                             return transport.param == Transport::Tls ? "Wss" : "Ws";
                         });

// A wss:// server the client cannot verify: refused in the TLS handshake,
// before any upgrade request reaches the instance.
struct UnverifiedCase {
    // Also used as the name of the test, so it has to be made of letters and digits, without
    // spaces.
    std::string name;
    std::string host;
    bool authority_trusted;
    // The reason at the end of the error, compared word for word.
    std::string why;
};

void PrintTo(const UnverifiedCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressSocketVerificationTest : public ProgressSocketTest,
                                       public ::testing::WithParamInterface<UnverifiedCase> {};

TEST_P(ProgressSocketVerificationTest, RefusesAServerWhoseCertificateDoesNotVerify) {
    const UnverifiedCase& unverified = GetParam();
    std::string base = *m_standin->secure_base_url();
    base.replace(base.find("127.0.0.1"), 9, unverified.host);
    const auto url = progress_socket_url(base, "client-a");
    ASSERT_TRUE(url.has_value());
    const auto refused =
        open_progress_socket(*url, m_runtime.async_executor(), {},
                             unverified.authority_trusted ? loopback_trust() : tls::ClientTrust{});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "ComfyUI progress socket refused the connection: the server's "
              "certificate did not verify: " +
                  unverified.why);
    EXPECT_EQ(socket_requests(), 0U);
}

// Each row breaks one check alone. The first keeps the right host but does not trust the
// authority; the second trusts it but asks for another name, so the mismatch is the only thing
// left to fail.
INSTANTIATE_TEST_SUITE_P(Certificates, ProgressSocketVerificationTest,
                         ::testing::Values(UnverifiedCase{"AuthorityNotTrusted", "127.0.0.1", false,
                                                          "self-signed certificate"},
                                           UnverifiedCase{"NameNotOnTheCertificate", "localhost",
                                                          true, "hostname mismatch"}),
                         [](const ::testing::TestParamInfo<UnverifiedCase>& unverified) {
                             return unverified.param.name;
                         });

TEST_F(ProgressSocketTest, AFullChannelHoldsSixtyFourEventsAndLosesNone) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));  // the greeting
    // 150 steps are more than twice the 64 places of the channel, so the reader is sure to meet a
    // full one.
    queue("client-a", tiny_graph(150));
    // Nobody takes: the reader fills the channel and waits there.
    for (int i = 0; i < 200 && socket->events.pending() < PROGRESS_CHANNEL_CAPACITY; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Gives the reader time to push more if it could. The count must still be exactly the capacity
    // afterwards, which shows that it waits.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(socket->events.pending(), PROGRESS_CHANNEL_CAPACITY);

    std::uint32_t last_step = 0;
    bool ended = false;
    while (!ended) {
        ChannelReceive received = next(socket->events);
        ASSERT_TRUE(std::holds_alternative<ProgressEvent>(received));
        const ProgressEvent& event = std::get<ProgressEvent>(received);
        if (const auto* step = std::get_if<ProgressStepEvent>(&event)) {
            // Each step must follow the one before, so a lost, repeated or swapped event stops the
            // test at the first gap. last_step starts at 0 because the first step is 1.
            ASSERT_EQ(step->value, last_step + 1);
            last_step = step->value;
        }
        const auto* executing = std::get_if<ExecutingEvent>(&event);
        ended = executing && !executing->node;
    }
    // The check in the loop sees gaps only between steps that arrived; this one also catches steps
    // missing at the end.
    EXPECT_EQ(last_step, 150U);
}

TEST_F(ProgressSocketTest, ABrokenHandshakeNamesWhatHappened) {
    // count = 1 lets the fault answer one opening only, so it is used up before the next case sets
    // its own.
    m_standin->server().faults().set("GET", "/ws", {.status = 503, .count = 1});
    const auto refused = open("client-a");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("ComfyUI progress socket refused the connection: "))
        << refused.error();

    m_standin->server().faults().set("GET", "/ws",
                                     {.break_answer = BreakAnswer::NeverAnswer, .count = 1});
    // The 200ms limit is the "0.2s" of the sentence below. The text is compared in full because it
    // holds no address and no library wording.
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
    ASSERT_TRUE(std::holds_alternative<ProgressEvent>(next(socket->events)));
    // Taken out of the socket so that the reader can be watched after its receiver is gone.
    Task<void> reader = std::move(socket->reader);
    // No job is queued and the greeting has been read, so the reader has nothing to hand on. It
    // must still be running after 100ms, or its end below would prove nothing. The block that
    // follows destroys the receiver.
    EXPECT_FALSE(reader.wait_for(100ms));
    { ProgressReceiver dropped = std::move(socket->events); }
    // The server stays silent, so the dropped receiver is the only thing that can end the reader
    // within these 2s.
    EXPECT_TRUE(reader.wait_for(2s));
}

// The greeting is left in the channel here. With the eleven events of a two-step job that makes
// twelve, well under the capacity of 64, so the reader never has to wait for room and everything
// is buffered before the server stops.
TEST_F(ProgressSocketTest, TheChannelClosesAfterTheBufferedEventsWhenTheServerStops) {
    auto socket = open("client-a");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    queue("client-a", tiny_graph(2));
    // Give the job time to finish, then take the server away under the reader.
    std::this_thread::sleep_for(300ms);
    m_standin->stop();
    // Read only after the stop, so the events must come out of the buffer before the channel
    // reports that it is closed.
    const auto kinds = kinds_until_closed(socket->events);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), "status");
    // The closing executing event without a node. kinds_until_closed uses plain kind_of, so it is
    // not called "executing-end" here.
    EXPECT_EQ(kinds.back(), "executing");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
