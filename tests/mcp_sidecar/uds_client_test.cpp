// The bridge client against a scripted bridge on a Unix socket: what each kind
// of answer or failure becomes for the agent, the request's wire form, and
// what happens to a connection after a time-out or a full listen queue.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <boost/beast/core/error.hpp>
#include <cstring>
#include <thread>

#include "fake_bridge.hpp"
#include "infra/file_descriptor.hpp"
#include "programs/tolvane-mcp/bridge_socket.hpp"
#include "programs/tolvane-mcp/records/file_records.hpp"
#include "programs/tolvane-mcp/records/project_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/uds_client.hpp"

namespace tolvane::mcp {
namespace {

using testing::FakeBridge;
using testing::LoopbackReply;
using testing::LoopbackRequest;
using namespace std::chrono_literals;

// Short enough for a test, long enough for a loaded machine to answer in.
constexpr UdsClientOptions SHORT_HEAD_LIMIT{.head_limit = 300ms};

const records::DeletePathParams DELETE_CHAPTER{"p1", "Chapters/one.md"};

// The structured content's text of the answer, or the agent's error.
std::expected<std::string, McpError> delete_chapter(UdsClient& client) {
    // The path given here comes back in the error texts that some tests expect, such as "parse
    // /v1/files: " and "build_request(/v1/files): ", so a change here has to be made there too.
    return mapped(client.send_json<records::DeletedResult>("DELETE", "/v1/files", DELETE_CHAPTER));
}

// Takes the whole answer, status line and headers included, so a case can give bytes that are not
// HTTP or that stop before the promised length.
LoopbackReply raw(std::string bytes) {
    LoopbackReply reply;
    reply.raw = std::move(bytes);
    return reply;
}

// The reply is a function, so it is built when a request reaches the bridge. An empty
// message_prefix selects the success check, and error_code is then not compared.
struct ExchangeCase {
    const char* name;
    std::function<LoopbackReply()> reply;
    const char* message_prefix;  // of the agent's message; empty: the call succeeds
    const char* error_code;
};

class BridgeExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(BridgeExchange, EndsAsResultOrAgentError) {
    const ExchangeCase& c = GetParam();
    // The handler keeps a reference to c, which is sound because gtest holds the parameter for the
    // whole test. The bridge is declared before the client, so the client is destroyed first.
    FakeBridge bridge([&](const LoopbackRequest&) { return c.reply(); });
    UdsClient client(bridge.socket_path(), SHORT_HEAD_LIMIT);
    auto outcome = delete_chapter(client);
    if (std::string_view(c.message_prefix).empty()) {
        ASSERT_TRUE(outcome) << outcome.error().message;
        // The exact text is compared, so an extra key from the bridge's body, such as "extra":1,
        // would fail here if it were passed on.
        EXPECT_EQ(*outcome, R"({"deleted":true})");
        return;
    }
    ASSERT_FALSE(outcome);
    // Only the start is compared, since rows such as "parse /v1/files: " leave the detail that
    // follows open.
    EXPECT_TRUE(outcome.error().message.starts_with(c.message_prefix)) << outcome.error().message;
    EXPECT_EQ(outcome.error().data["error_code"], c.error_code);
}

// Calls the handler made by FakeBridge::always once with a blank request, which yields a plain
// reply that a case can still change, for instance by adding a stall.
LoopbackReply json_reply(int status, std::string body) {
    return FakeBridge::always(status, std::move(body))(LoopbackRequest{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, BridgeExchange,
    ::testing::Values(
        ExchangeCase{"created_counts_as_success",
                     [] { return json_reply(201, R"({"deleted":true})"); }, "", ""},
        ExchangeCase{"unknown_keys_are_dropped",
                     [] { return json_reply(200, R"({"deleted":true,"extra":1})"); }, "", ""},
        ExchangeCase{"signed_out", [] { return json_reply(401, ""); }, "Sign in to Tolvane Studio",
                     "not_signed_in"},
        ExchangeCase{"engine_loading", [] { return json_reply(503, ""); },
                     "TTS engine is still loading", "engine_unavailable"},
        ExchangeCase{
            "bridge_refusal",
            [] {
                // The bridge's own message and error_code must reach the agent. The expected text
                // starts directly with the bridge's sentence, without the "Tolvane MCP error: "
                // that opens the messages of transport and parse failures.
                return json_reply(
                    404,
                    R"({"error":"file_not_found","error_code":"file_not_found","message":"That file doesn't exist.","data":{"path":"Chapters/one.md"}})");
            },
            "That file doesn't exist.", "file_not_found"},
        ExchangeCase{"empty_success_body_reads_as_null", [] { return json_reply(200, ""); },
                     "Tolvane MCP error: parse /v1/files: ", "internal"},
        ExchangeCase{"garbage_success_body", [] { return json_reply(200, "{deleted"); },
                     "Tolvane MCP error: parse /v1/files: ", "internal"},
        ExchangeCase{"not_http_at_all", [] { return raw("SSH-2.0-nonsense\r\n\r\n"); },
                     "Tolvane MCP error: uds send: ", "internal"},
        ExchangeCase{"body_cut_short",
                     [] { return raw("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"del"); },
                     "Tolvane MCP error: read body: ", "internal"},
        ExchangeCase{"no_head_in_time",
                     [] {
                         // The answer would be a success if it came. With a stall of 10 s against
                         // a limit of 300 ms, the call must end by time-out instead.
                         LoopbackReply reply = json_reply(200, R"({"deleted":true})");
                         reply.stall = 10s;  // cut short when the bridge stops
                         return reply;
                     },
                     "Tolvane MCP error: Tolvane Studio did not answer within 300 milliseconds. "
                     "Its socket accepted the call",
                     "internal"},
        ExchangeCase{"slow_body_after_a_prompt_head_is_waited_for",
                     [] {
                         // The two chunks join to {"deleted":true}. The gap of 500 ms between them
                         // is longer than the 300 ms limit, so the call succeeds only if that
                         // limit covers the wait for the head and not for the body.
                         LoopbackReply reply;
                         reply.chunks = {R"({"deleted")", ":true}"};
                         reply.chunk_gap = 500ms;  // past the head limit, on purpose
                         return reply;
                     },
                     "", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(UdsClient, MissingSocketIsNotRunningBeforeAnyDial) {
    // A Unix socket address has room for a path of 108 bytes on Linux, so a folder that is to hold
    // a socket needs a short root.
    testing::TempDir folder(testing::TempRoot::Short);
    UdsClient client(folder / "mcp.sock");
    auto outcome = delete_chapter(client);
    ASSERT_FALSE(outcome);
    // The folder exists but holds no mcp.sock. The code is not_running here, whereas a path that
    // exists but cannot be dialled, as in the next test, gives a transport error.
    EXPECT_EQ(outcome.error().data.dump(), R"({"error_code":"not_running"})");
}

TEST(UdsClient, SocketFileNobodyListensOnIsATransportFailure) {
    testing::TempDir folder(testing::TempRoot::Short);
    // An ordinary file at the path means that something is there, so the call gets as far as
    // dialling, and it is the dial that fails.
    testing::write_file(folder / "mcp.sock", "");
    UdsClient client(folder / "mcp.sock");
    auto outcome = delete_chapter(client);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message.starts_with("Tolvane MCP error: uds send: "))
        << outcome.error().message;
}

// A listening socket with room for one waiting dial, which a first dial
// takes: every later dial finds the queue full until one is accepted.
class FullListenQueue {
public:
    // Bind, listen and connect must run in this order, as the dial needs a listening socket to
    // queue on. The checks are EXPECT because gtest's ASSERT macros return from the function and
    // cannot be used in a constructor.
    explicit FullListenQueue(const std::filesystem::path& path)
        : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          m_waiting(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct starts zeroed and the copy stops one byte short of the field, so the path
        // always ends in a zero byte.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        const auto* as_socket = reinterpret_cast<const sockaddr*>(&address);
        EXPECT_EQ(::bind(m_listener.get(), as_socket, sizeof(address)), 0);
        // On Linux a backlog of 0 still admits one pending connection. A larger number would leave
        // room for the dials under test, and the queue would not be full.
        EXPECT_EQ(::listen(m_listener.get(), 0), 0);
        // A connect on a Unix stream socket completes once it is queued, without waiting for an
        // accept, so this blocking call returns and leaves the queue full.
        EXPECT_EQ(::connect(m_waiting.get(), as_socket, sizeof(address)), 0);
    }

    // The next waiting dial, within ten seconds; closed when nothing came.
    infra::FileDescriptor accept_one() const {
        pollfd entry{m_listener.get(), POLLIN, 0};
        // The listener is a blocking socket, so accept4 without this wait would hang the test if
        // no dial came. A time-out gives 0 and an error gives -1, and both return a closed
        // descriptor.
        if (::poll(&entry, 1, 10'000) != 1) return infra::FileDescriptor(-1);
        return infra::FileDescriptor(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    infra::FileDescriptor m_listener;
    // Carries no data. Its dial takes the single place in the queue, so it is also the first one
    // that accept_one returns.
    infra::FileDescriptor m_waiting;
};

// A bridge whose queue stays full never takes the call in time: the agent is
// told that nothing was done, unlike a call it took and never answered.
TEST(UdsClient, ACallTheSocketNeverAcceptedSaysNothingWasDone) {
    testing::TempDir folder(testing::TempRoot::Short);
    const std::filesystem::path path = folder / "mcp.sock";
    FullListenQueue queue(path);
    UdsClient client(path, SHORT_HEAD_LIMIT);
    auto outcome = delete_chapter(client);
    ASSERT_FALSE(outcome);
    // The whole text is compared because the agent acts on the difference: here it may simply try
    // again, while after an accepted call it must first check what happened. The "300
    // milliseconds" comes from SHORT_HEAD_LIMIT, and three expected texts in these tests contain
    // it.
    EXPECT_EQ(outcome.error().message,
              "Tolvane MCP error: Tolvane Studio did not answer within 300 milliseconds: its "
              "socket did not accept the call, so nothing was done. It may be busy; try again in "
              "a moment.");
    EXPECT_EQ(outcome.error().data.dump(), R"({"error_code":"internal"})");
}

// The bridge's queue fills when many agents dial at once. A dial it turns
// away is made again until the deadline, never taken for a connection.
TEST(UdsClient, AFullListenQueueIsWaitedOutInsteadOfFailingTheCall) {
    testing::TempDir folder(testing::TempRoot::Short);
    const std::filesystem::path path = folder / "mcp.sock";
    FullListenQueue queue(path);

    // Dials directly with a deadline of 20 ms while the queue is full. No one accepts in that
    // time, so the only right result is a time-out.
    auto refused = BridgeSocket::connect(path, BridgeSocket::Clock::now() + 20ms);
    ASSERT_FALSE(refused) << "a dial the full queue turned away counted as a connection";
    EXPECT_EQ(refused.error(), boost::beast::error::timeout);

    // Uses the default limits rather than the 300 ms ones, because the call has to wait while this
    // thread accepts two dials and writes the answer.
    UdsClient client(path);
    std::expected<std::string, McpError> outcome;
    // The call blocks until it is answered, and this thread plays the bridge, so the call needs a
    // thread of its own.
    std::thread call([&] { outcome = mapped(client.get_json<records::DeletedResult>("/v1/x")); });
    // The first accept takes the dial that FullListenQueue made itself, which frees the place in
    // the queue. The client's repeated dial can then get in, and the second accept returns it.
    const infra::FileDescriptor first = queue.accept_one();
    const infra::FileDescriptor served = queue.accept_one();
    std::string head;
    // A plain if and not an ASSERT: returning from the test before call.join() would destroy a
    // joinable std::thread, which ends the whole program.
    if (served.is_open()) {
        // Reading byte by byte stops exactly at the blank line that ends the head. A GET has no
        // body to read after it, and a closed connection or an error ends the loop too.
        char byte = 0;
        while (!head.ends_with("\r\n\r\n") && ::read(served.get(), &byte, 1) == 1) head += byte;
        // Content-Length must match the body: {"deleted":true} is 16 bytes.
        const std::string_view answer =
            "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"deleted\":true}";
        EXPECT_EQ(::write(served.get(), answer.data(), answer.size()),
                  static_cast<ssize_t>(answer.size()));
    }
    // The other thread writes outcome, so it may be read only after this join.
    call.join();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(*outcome, R"({"deleted":true})");
    EXPECT_TRUE(head.starts_with("GET /v1/x HTTP/1.1\r\n")) << head;
}

TEST(UdsClient, ATimedOutConnectionIsNeverUsedAgain) {
    // The first request stalls its connection's server thread for good; a
    // second request sent on that connection would never be answered.
    std::atomic<int> seen = 0;
    // The handler may run on several server threads, hence the atomic counter. It is declared
    // before the bridge and so outlives the handler that refers to it.
    FakeBridge bridge([&](const LoopbackRequest&) {
        LoopbackReply reply = json_reply(200, R"({"deleted":true})");
        // seen++ gives the old value, so the first request sees 0 and stalls, while the second
        // sees 1 and is answered at once.
        if (seen++ == 0) reply.stall = 60s;
        return reply;
    });
    UdsClient client(bridge.socket_path(), SHORT_HEAD_LIMIT);
    auto first = delete_chapter(client);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message,
              "Tolvane MCP error: Tolvane Studio did not answer within 300 milliseconds. Its "
              "socket accepted the call, so it may still take effect: check what it would change "
              "before trying again.");
    auto second = delete_chapter(client);
    ASSERT_TRUE(second) << second.error().message;
    // Exactly two requests also shows that the client did not repeat the timed-out call by itself,
    // which could have made the change twice.
    EXPECT_EQ(bridge.requests().size(), 2U);
}

TEST(UdsClient, AConnectionTheBridgeClosedIsReplaced) {
    // Each answer closes its connection right after an ordinary keep-alive head.
    FakeBridge bridge([](const LoopbackRequest&) {
        // HTTP/1.1 connections persist unless a header says otherwise, and none does here, so the
        // head gives the client no hint that the connection is about to close.
        return raw("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"deleted\":true}");
    });
    UdsClient client(bridge.socket_path(), SHORT_HEAD_LIMIT);
    // The first call opens a connection. The second and third each follow an answer whose
    // connection the bridge has closed, so they succeed only on a new one.
    for (int call = 0; call < 3; ++call) {
        auto outcome = delete_chapter(client);
        ASSERT_TRUE(outcome) << "call " << call << ": " << outcome.error().message;
    }
}

TEST(UdsClient, RequestsCarryTheirWireForm) {
    FakeBridge bridge(FakeBridge::always(200, R"({"deleted":true})"));
    UdsClient client(bridge.socket_path(), SHORT_HEAD_LIMIT);
    // Sent before set_client_info, so this request must carry no client headers. The %2F in its
    // target must arrive as written, neither decoded nor escaped again.
    ASSERT_TRUE(mapped(client.get_json<records::DeletedResult>("/v1/x?a=%2F")));
    client.set_client_info({"host-a", "1.2"});
    client.set_client_info({"host-b", "9"});  // the first value stays
    ASSERT_TRUE(mapped(client.send_json<records::DeletedResult>(
        "DELETE", "/v1/files", records::DeletePathParams{"p", "a b"})));
    // Builds and sends in two steps, without the JSON mapping, to cover a POST for which no body
    // is given.
    auto request = client.build_request("POST", "/v1/narration/jobs", std::nullopt);
    ASSERT_TRUE(request);
    ASSERT_TRUE(client.send(*request));

    auto seen = bridge.requests();
    // An ASSERT, since the lines below index the three requests in the order they were sent.
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/v1/x?a=%2F");
    EXPECT_EQ(seen[0].header("Host"), "localhost");
    EXPECT_EQ(seen[0].header("Content-Type"), std::nullopt);
    EXPECT_EQ(seen[0].header("X-MCP-Client-Name"), std::nullopt);
    EXPECT_EQ(seen[0].body, "");

    EXPECT_EQ(seen[1].body, R"({"project_id":"p","path":"a b"})");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].header("X-MCP-Client-Name"), "host-a");
    EXPECT_EQ(seen[1].header("X-MCP-Client-Version"), "1.2");

    EXPECT_EQ(seen[2].body, "{}");  // a body-less POST still carries an object
    EXPECT_EQ(seen[2].header("Content-Type"), "application/json");
}

TEST(UdsClient, AHostNameThatCannotBeAHeaderRefusesEveryRequestBeforeSending) {
    FakeBridge bridge(FakeBridge::always(200, R"({"deleted":true})"));
    UdsClient client(bridge.socket_path(), SHORT_HEAD_LIMIT);
    // In a header, the CR LF inside this name would end the line and start a second header, so the
    // request must fail while it is being built.
    client.set_client_info({"evil\r\nX-Injected: 1", "1"});
    auto outcome = delete_chapter(client);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(
        outcome.error().message.starts_with("Tolvane MCP error: build_request(/v1/files): "))
        << outcome.error().message;
    // Shows that the failure came before sending: the bridge has recorded no request.
    EXPECT_TRUE(bridge.requests().empty());
}

}  // namespace
}  // namespace tolvane::mcp
