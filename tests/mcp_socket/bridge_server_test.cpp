// The server's life on its socket: folder and socket modes, the peer check,
// taking over a stale socket but never a live one, the start-up failures, the
// socket's removal at stop, and what it does with connections that hold a
// descriptor: half requests, idle ones, and no descriptor left to accept with.

#include "mcp_socket/bridge_server.hpp"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <thread>

#include "auth/token_store.hpp"
#include "bridge_fixture.hpp"
#include "infra/child_process.hpp"
#include "infra/waitable_clock.hpp"
#include "mcp_socket/descriptor_limit.hpp"
#include "mcp_socket/peer_credentials.hpp"
#include "support/captured_log.hpp"
#include "support/lowered_descriptor_limit.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

BridgeState idle_state() {
    return BridgeState{std::make_shared<RecordingBridgeHost>(),
                       std::make_shared<RecordingCrashReportClient>(false),
                       RunRegistry(),
                       std::make_shared<std::mutex>(),
                       "/nonexistent",
                       &system_clock()};
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A socket file nobody listens on, as a killed run leaves it.
void leave_stale_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(BridgeServerLifecycle, TightensTheFolderAndSocketAndRemovesTheSocketAtStop) {
    testing::TempDir root(testing::TempRoot::Short);
    const fs::path folder = root / "app";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    auto server = BridgeServer::start(folder / "mcp.sock", idle_state());
    ASSERT_TRUE(server.has_value()) << server.error();
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "mcp.sock"), 0600u);
    EXPECT_EQ(testing::send_once(folder / "mcp.sock", {"GET", "/nowhere"}).status, 404);
    EXPECT_TRUE((*server)->stop());
    EXPECT_FALSE(fs::exists(folder / "mcp.sock"));
    EXPECT_FALSE((*server)->stop());
}

// More agents than worker threads: connections kept open between calls never
// hold a worker, so a new one is still served and the old ones go on.
TEST(BridgeServerLifecycle, IdleConnectionsBeyondThePoolLeaveRoomForMore) {
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state());
    ASSERT_TRUE(server.has_value()) << server.error();
    std::vector<std::unique_ptr<testing::UnixHttpClient>> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<testing::UnixHttpClient>(root / "mcp.sock"));
        ASSERT_EQ(idle.back()->send({"GET", "/nowhere"}).status, 404);
    }
    EXPECT_EQ(testing::send_once(root / "mcp.sock", {"GET", "/nowhere"}).status, 404);
    for (auto& client : idle) EXPECT_EQ(client->send({"GET", "/nowhere"}).status, 404);
}

// Stopping closes connections that wait for their next request; the socket is
// gone, so a client that calls again gets no answer.
TEST(BridgeServerLifecycle, StopClosesIdleKeepAliveConnections) {
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state());
    ASSERT_TRUE(server.has_value()) << server.error();
    testing::UnixHttpClient client(root / "mcp.sock");
    ASSERT_EQ(client.send({"GET", "/nowhere"}).status, 404);
    EXPECT_TRUE((*server)->stop());
    EXPECT_EQ(client.send({"GET", "/nowhere"}).status, 0);
}

// A connection driven byte by byte, for requests no well-behaved client sends.
class RawConnection {
public:
    RawConnection() : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {}
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connect(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the server sent within `limit`; empty when it sent nothing, and
    // `closed` tells whether it closed the connection.
    std::string receive(std::chrono::milliseconds limit, bool& closed) {
        closed = false;
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(limit.count())) != 1) return {};
        char buffer[4096];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        closed = got <= 0;
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

constexpr auto SHORT_READ_LIMIT = std::chrono::milliseconds(100);
// Far past every limit the tests set: reached only when the server fails.
constexpr auto GUARD = std::chrono::milliseconds(5'000);

// A server with a short read limit and one connection to it.
struct ShortReadLimitServer {
    testing::TempDir root{testing::TempRoot::Short};
    TextResult<std::unique_ptr<BridgeServer>> server = BridgeServer::start(
        root / "mcp.sock", idle_state(), {.request_read_limit = SHORT_READ_LIMIT});
    RawConnection connection;
    bool connected = server.has_value() && connection.connect(root / "mcp.sock");
};

struct HalfRequestCase {
    const char* name;
    const char* bytes;
};

class HalfRequests : public ::testing::TestWithParam<HalfRequestCase> {};

// A connection that stops in the middle of a request would hold its
// descriptor for ever; it is closed once the read limit has passed.
TEST_P(HalfRequests, AreClosedAfterTheReadLimit) {
    ShortReadLimitServer s;
    ASSERT_TRUE(s.connected);
    s.connection.send(GetParam().bytes);
    bool closed = false;
    EXPECT_EQ(s.connection.receive(GUARD, closed), "");
    EXPECT_TRUE(closed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HalfRequests,
    ::testing::Values(HalfRequestCase{"head_cut_short", "GET /healthz HTTP/1.1\r\nHost: x\r\n"},
                      HalfRequestCase{"body_cut_short",
                                      "PUT /v1/files HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                      "application/json\r\nContent-Length: 100\r\n\r\n{\"pro"}),
    [](const auto& test) { return std::string(test.param.name); });

// The read limit counts from a request's first byte: a connection kept open
// for the next request is not closed however long it waits.
TEST(BridgeServerLifecycle, AnIdleConnectionOutlivesTheReadLimit) {
    ShortReadLimitServer s;
    ASSERT_TRUE(s.connected);
    RawConnection& connection = s.connection;
    bool closed = false;
    EXPECT_EQ(connection.receive(3 * SHORT_READ_LIMIT, closed), "");
    EXPECT_FALSE(closed);
    for (int request = 0; request < 2; ++request) {
        connection.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(connection.receive(GUARD, closed).starts_with("HTTP/1.1 404")) << request;
        EXPECT_EQ(connection.receive(3 * SHORT_READ_LIMIT, closed), "") << request;
        EXPECT_FALSE(closed) << request;
    }
}

// Agents that keep their connections never hold more than the cap of the
// process's descriptors (here 128, an eighth of the usual 1,024): past that,
// each new connection is taken in place of the one idle longest, which is
// closed, while the newest go on.
TEST(BridgeServerLifecycle, KeepsAtMostItsCapOfConnectionsOpen) {
    constexpr int CAP = 128;
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.max_connections = CAP});
    ASSERT_TRUE(server.has_value()) << server.error();
    constexpr int KEPT = CAP + 12;
    std::vector<std::unique_ptr<RawConnection>> kept;
    bool closed = false;
    for (int i = 0; i < KEPT; ++i) {
        kept.push_back(std::make_unique<RawConnection>());
        ASSERT_TRUE(kept.back()->connect(root / "mcp.sock"));
        kept.back()->send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(kept.back()->receive(GUARD, closed).starts_with("HTTP/1.1 404")) << i;
    }
    for (int i = 0; i < KEPT - CAP; ++i) {
        EXPECT_EQ(kept[i]->receive(GUARD, closed), "") << i;
        ASSERT_TRUE(closed) << "connection " << i << " is still open";
    }
    for (int i = KEPT - CAP; i < KEPT; ++i) {
        kept[i]->send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(kept[i]->receive(GUARD, closed).starts_with("HTTP/1.1 404")) << i;
    }
}

// At the cap, a connection that comes while every open one is in its first
// request waits to be accepted and takes the place of the first one answered:
// no connection is closed before its first request, and every request is answered.
TEST(BridgeServerLifecycle, AtTheCapEveryNewConnectionsRequestIsAnswered) {
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.max_connections = 2});
    ASSERT_TRUE(server.has_value()) << server.error();
    constexpr int AGENTS = 6;
    std::latch go(AGENTS);
    std::vector<std::thread> agents;
    std::vector<std::string> answers(AGENTS);
    for (int agent = 0; agent < AGENTS; ++agent) {
        agents.emplace_back([&, agent] {
            RawConnection connection;
            go.arrive_and_wait();
            if (!connection.connect(root / "mcp.sock")) return;
            connection.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
            bool closed = false;
            answers[static_cast<std::size_t>(agent)] = connection.receive(GUARD, closed);
        });
    }
    for (std::thread& agent : agents) agent.join();
    for (const std::string& answer : answers)
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer;
}

// A connection waiting for its next request is closed once 60 s have passed
// on the server's clock since its last answer; a request in between starts
// the wait anew.
TEST(BridgeServerLifecycle, ClosesAConnectionIdleForTheIdleLimit) {
    VirtualClock clock;
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.clock = &clock});
    ASSERT_TRUE(server.has_value()) << server.error();
    RawConnection silent;
    ASSERT_TRUE(silent.connect(root / "mcp.sock"));
    RawConnection answered;
    ASSERT_TRUE(answered.connect(root / "mcp.sock"));
    bool closed = false;
    auto ask = [&] {
        answered.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        return answered.receive(GUARD, closed);
    };
    ASSERT_TRUE(ask().starts_with("HTTP/1.1 404"));
    // The idle limit's first look is taken before time moves.
    clock.wait_for_waiters(1);

    clock.advance(59s);
    ASSERT_TRUE(ask().starts_with("HTTP/1.1 404")) << "closed before its time: " << closed;
    clock.advance(1s);
    EXPECT_EQ(silent.receive(GUARD, closed), "");
    EXPECT_TRUE(closed) << "the silent connection is still open";

    clock.advance(58s);
    ASSERT_TRUE(ask().starts_with("HTTP/1.1 404")) << "closed before its time: " << closed;
    clock.advance(60s);
    EXPECT_EQ(answered.receive(GUARD, closed), "");
    EXPECT_TRUE(closed) << "the idle connection is still open";
}

// A connection that has not sent a whole request head 5 s after its accept is
// closed, whether it sent nothing or half a head; one answered and waiting
// for its next request is left to the idle limit.
TEST(BridgeServerLifecycle, ClosesAConnectionWithoutAWholeHeadFiveSecondsAfterItsAccept) {
    VirtualClock clock;
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.clock = &clock});
    ASSERT_TRUE(server.has_value()) << server.error();
    RawConnection silent;
    RawConnection half;
    RawConnection answered;
    for (RawConnection* connection : {&silent, &half, &answered}) {
        ASSERT_TRUE(connection->connect(root / "mcp.sock"));
    }
    half.send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
    bool closed = false;
    // Accepted in the order they came: the answer says the other two were accepted first.
    answered.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(answered.receive(GUARD, closed).starts_with("HTTP/1.1 404"));
    clock.wait_for_waiters(1);

    clock.advance(4s);
    for (RawConnection* connection : {&silent, &half}) {
        EXPECT_EQ(connection->receive(3 * SHORT_READ_LIMIT, closed), "");
        EXPECT_FALSE(closed) << "closed before its time";
    }
    clock.advance(1s);
    for (RawConnection* connection : {&silent, &half}) {
        EXPECT_EQ(connection->receive(GUARD, closed), "");
        EXPECT_TRUE(closed) << "a connection without a whole head is still open";
    }
    answered.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(answered.receive(GUARD, closed).starts_with("HTTP/1.1 404")) << closed;
}

// Connections that send nothing (a stuck tool, a crashed client) never keep
// out one that sends, even at the cap, nor push out an agent's kept
// connection: with 200 of them open, a new client's call is answered within a
// second and the kept connection goes on.
TEST(BridgeServerLifecycle, SilentConnectionsNeverKeepOutOneThatSends) {
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.max_connections = 128});
    ASSERT_TRUE(server.has_value()) << server.error();
    bool closed = false;
    RawConnection kept;
    ASSERT_TRUE(kept.connect(root / "mcp.sock"));
    kept.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(kept.receive(GUARD, closed).starts_with("HTTP/1.1 404"));
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 200; ++i) {
        silent.push_back(std::make_unique<RawConnection>());
        ASSERT_TRUE(silent.back()->connect(root / "mcp.sock")) << i;
    }

    const auto sent = std::chrono::steady_clock::now();
    RawConnection newcomer;
    ASSERT_TRUE(newcomer.connect(root / "mcp.sock"));
    newcomer.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(newcomer.receive(1s, closed).starts_with("HTTP/1.1 404")) << "closed: " << closed;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
    kept.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(kept.receive(GUARD, closed).starts_with("HTTP/1.1 404")) << "closed: " << closed;
}

// A kept client's calls, one every 100 ms, while a crowd of connections
// holds the server at its cap. When they take longer than the guard (the kept
// connection was pushed out and its next one waits behind the crowd), the
// crowd is made to give way with `unblock`, so that the test ends.
struct KeptCalls {
    std::chrono::steady_clock::duration worst{0};
    bool all_answered = true;
};

KeptCalls call_every_100ms(testing::UnixHttpClient& kept, const std::function<void()>& unblock) {
    auto calls = std::async(std::launch::async, [&kept] {
        KeptCalls seen;
        for (int call = 0; call < 20; ++call) {
            const auto sent = std::chrono::steady_clock::now();
            seen.all_answered = kept.send({"GET", "/nowhere"}).status == 404 && seen.all_answered;
            seen.worst = std::max(seen.worst, std::chrono::steady_clock::now() - sent);
            std::this_thread::sleep_until(sent + 100ms);
        }
        return seen;
    });
    if (calls.wait_for(GUARD) != std::future_status::ready) unblock();
    return calls.get();
}

// A crowd of connections, each sending `bytes` at once.
std::vector<std::unique_ptr<RawConnection>> crowd(const fs::path& socket, std::string_view bytes,
                                                  int count = 200) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(std::make_unique<RawConnection>());
        EXPECT_TRUE(connections.back()->connect(socket)) << i;
        connections.back()->send(bytes);
    }
    return connections;
}

// 200 calls held in their work at the cap of 128 (project creations whose
// change notification waits, as image starts wait for their row): the
// connections that wait to be accepted take the places of held calls as
// those are answered, never the place of an agent's connection kept between
// its calls, and every held call is answered once let go.
// A server at the cap of 128 whose project creations are held in their work
// (their change notification waits) until `host` lets them go, as image
// starts wait for their row.
struct HeldCallsServer {
    HeldCallsServer() {
        fs::create_directories(root / "data" / "projects");
        auth::AuthTokens tokens{"user-42", auth::SecretText("access"), 1,
                                auth::SecretText("refresh"), 1};
        EXPECT_TRUE(auth::write_stored_tokens(tokens, root / "app").has_value());
        host->hold_emits();
        BridgeState state = idle_state();
        state.host = host;
        state.app_dir = root / "app";
        server = BridgeServer::start(socket, std::move(state), {.max_connections = 128});
    }

    static std::string held_call() {
        const std::string body = R"({"name":"Held"})";
        return "POST /v1/projects HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
               "application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    testing::TempDir root{testing::TempRoot::Short};
    testing::ScopedEnv data{"TOLVANE_DATA_DIR", (root / "data").string()};
    fs::path socket = root / "mcp.sock";
    std::shared_ptr<RecordingBridgeHost> host = std::make_shared<RecordingBridgeHost>();
    TextResult<std::unique_ptr<BridgeServer>> server = std::unexpected<std::string>("not started");
};

TEST(BridgeServerLifecycle, CallsHeldOpenAtTheCapNeverPushOutAKeptConnection) {
    HeldCallsServer s;
    ASSERT_TRUE(s.server.has_value()) << s.server.error();
    auto& host = s.host;
    testing::UnixHttpClient kept(s.socket);
    ASSERT_EQ(kept.send({"GET", "/nowhere"}).status, 404);
    auto held = crowd(s.socket, HeldCallsServer::held_call());
    // 127 project creations on a busy machine may take a while.
    ASSERT_TRUE(host->wait_for_held_emits(127, 6 * GUARD)) << "the cap was never reached";

    const KeptCalls calls = call_every_100ms(kept, [&host] { host->release_emits(); });
    EXPECT_TRUE(calls.all_answered);
    EXPECT_LT(calls.worst, 100ms);
    host->release_emits();
    bool closed = false;
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(held[i]->receive(GUARD, closed).starts_with("HTTP/1.1 200")) << i;
    }
}

// Connections, each answered once and kept open, the oldest answered first:
// what an agent's sidecar keeps after a burst of calls.
std::vector<std::unique_ptr<RawConnection>> answered_connections(const fs::path& socket,
                                                                 int count) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    bool closed = false;
    for (int i = 0; i < count; ++i) {
        connections.push_back(std::make_unique<RawConnection>());
        EXPECT_TRUE(connections.back()->connect(socket)) << i;
        connections.back()->send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(connections.back()->receive(GUARD, closed).starts_with("HTTP/1.1 404")) << i;
    }
    return connections;
}

// How many of `connections` have been answered `status` by `deadline`.
std::size_t answered_by(const std::vector<std::unique_ptr<RawConnection>>& connections,
                        std::string_view status, std::chrono::steady_clock::time_point deadline) {
    std::size_t answered = 0;
    bool closed = false;
    for (const auto& connection : connections) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        answered += connection->receive(std::max(left, 0ms), closed).starts_with(status) ? 1 : 0;
    }
    return answered;
}

// After a burst, an agent's sidecar keeps the connections its calls were
// answered on, while one of its calls is still in its work: at the cap of
// 128, the next calls take the places of the connections answered longest
// ago at once, never waiting for that call's answer, and an agent's
// connection kept between its calls goes on.
TEST(BridgeServerLifecycle, AtTheCapAnsweredConnectionsGiveWayBeforeACallInFlight) {
    HeldCallsServer s;
    ASSERT_TRUE(s.server.has_value()) << s.server.error();
    auto pool = answered_connections(s.socket, 126);
    RawConnection held;
    ASSERT_TRUE(held.connect(s.socket));
    held.send(HeldCallsServer::held_call());
    ASSERT_TRUE(s.host->wait_for_held_emits(1, GUARD));
    testing::UnixHttpClient kept(s.socket);
    ASSERT_EQ(kept.send({"GET", "/nowhere"}).status, 404);

    std::vector<std::unique_ptr<RawConnection>> next;
    auto burst = std::async(std::launch::async, [&] {
        const auto sent = std::chrono::steady_clock::now();
        next = crowd(s.socket, "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 72);
        return answered_by(next, "HTTP/1.1 404", sent + 1s);
    });
    const KeptCalls calls = call_every_100ms(kept, [&s] { s.host->release_emits(); });
    EXPECT_EQ(burst.get(), 72u) << "calls waited for the one in its work";
    EXPECT_TRUE(calls.all_answered);
    EXPECT_LT(calls.worst, 100ms);
    s.host->release_emits();
    bool closed = false;
    EXPECT_TRUE(held.receive(GUARD, closed).starts_with("HTTP/1.1 200")) << "closed: " << closed;
}

// After a burst the sidecar's answered connections fill most of the cap of
// 128; a crowd of 200 connections that send nothing then comes: they take
// the answered connections' places at once, and every one of them left
// waiting has its grace counted together, so a new agent's first call is
// answered within a second, and the kept connection goes on.
TEST(BridgeServerLifecycle, SilentConnectionsAfterABurstNeverKeepOutANewAgent) {
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(), {.max_connections = 128});
    ASSERT_TRUE(server.has_value()) << server.error();
    auto pool = answered_connections(root / "mcp.sock", 120);
    auto kept = answered_connections(root / "mcp.sock", 1);
    auto silent = crowd(root / "mcp.sock", "", 200);

    const auto sent = std::chrono::steady_clock::now();
    RawConnection newcomer;
    ASSERT_TRUE(newcomer.connect(root / "mcp.sock"));
    newcomer.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    EXPECT_TRUE(newcomer.receive(1s, closed).starts_with("HTTP/1.1 404")) << "closed: " << closed;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
    kept[0]->send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(kept[0]->receive(GUARD, closed).starts_with("HTTP/1.1 404"))
        << "closed: " << closed;
}

// 200 connections that send half a request head at the cap of 128: each is
// as closable as a silent one once the grace has passed on the server's
// clock, so an agent's kept connection is never pushed out for them, and a
// new client's whole request is answered once the grace is over.
TEST(BridgeServerLifecycle, HalfHeadsAtTheCapNeverPushOutAKeptConnection) {
    VirtualClock clock;
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(),
                                      {.max_connections = 128, .clock = &clock});
    ASSERT_TRUE(server.has_value()) << server.error();
    testing::UnixHttpClient kept(root / "mcp.sock");
    ASSERT_EQ(kept.send({"GET", "/nowhere"}).status, 404);
    auto half =
        crowd(root / "mcp.sock", "POST /v1/health HTTP/1.1\r\nHost: localhost\r\nContent-Le");

    // Past the head limit every half head is closed: what lets a pushed-out client in.
    const KeptCalls calls = call_every_100ms(kept, [&clock] { clock.advance(5s); });
    EXPECT_TRUE(calls.all_answered);
    EXPECT_LT(calls.worst, 100ms);

    RawConnection newcomer;
    ASSERT_TRUE(newcomer.connect(root / "mcp.sock"));
    newcomer.send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    clock.advance(250ms);
    bool closed = false;
    EXPECT_TRUE(newcomer.receive(GUARD, closed).starts_with("HTTP/1.1 404"))
        << "closed: " << closed;
    EXPECT_EQ(kept.send({"GET", "/nowhere"}).status, 404);
}

// The connection cap is an eighth of the descriptors the process may hold,
// within its bounds, and start-up raises the soft limit as far as the largest
// cap needs (within the hard limit) before it takes the eighth; the programs
// the process starts still get the limit it was given.
TEST(BridgeServerLifecycle, TakesItsCapFromTheDescriptorLimitItRaises) {
    for (const auto& [limit, cap] : {std::pair<std::size_t, std::size_t>{1'024, 128},
                                     {20'000, 2'500},
                                     {524'288, 4'096},
                                     {4, 1}}) {
        EXPECT_EQ(connection_cap(limit), cap) << limit;
    }
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max <= 1'024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    testing::TempDir root(testing::TempRoot::Short);
    testing::LoweredDescriptorLimit lowered(1'024);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state());
    ASSERT_TRUE(server.has_value()) << server.error();
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, std::min<rlim_t>(before.rlim_max, 32'768));
    auto child = run_child_process(
        {.argv = {"/bin/sh", "-c", "ulimit -Sn"}, .standard_output = ChildOutput::Collect});
    ASSERT_TRUE(child.has_value()) << child.error().reason;
    EXPECT_EQ(child->output_tail, "1024\n");
}

// Out of descriptors, an accept fails; once some are free again the server
// accepts the connection that waited and every later one.
TEST(BridgeServerLifecycle, KeepsAcceptingOnceDescriptorsAreFreeAgain) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' checks open a pipe of their own, which a process without "
                    "free descriptors cannot give them";
#endif
    testing::CapturedLog log("off,mcp=error");
    testing::TempDir root(testing::TempRoot::Short);
    auto server = BridgeServer::start(root / "mcp.sock", idle_state(),
                                      {.accept_retry_pause = std::chrono::milliseconds(20)});
    ASSERT_TRUE(server.has_value()) << server.error();
    RawConnection waiting;
    bool failed = false;
    {
        // Every descriptor below the limit taken: the server has none to accept with.
        const int lowest_free = ::dup(waiting.fd());
        ::close(lowest_free);
        testing::LoweredDescriptorLimit limit(static_cast<rlim_t>(lowest_free) + 16);
        std::vector<int> fillers;
        for (int fd = 0; (fd = ::dup(waiting.fd())) >= 0;) fillers.push_back(fd);
        EXPECT_EQ(errno, EMFILE);
        EXPECT_TRUE(waiting.connect(root / "mcp.sock"));
        const auto until = std::chrono::steady_clock::now() + GUARD;
        while (!failed && std::chrono::steady_clock::now() < until) {
            failed = log.text().find("MCP_SOCKET_ACCEPT_FAILED") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int fd : fillers) ::close(fd);
    }
    ASSERT_TRUE(failed) << "the server never ran out of descriptors";

    bool closed = false;
    waiting.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(waiting.receive(GUARD, closed).starts_with("HTTP/1.1 ")) << "closed: " << closed;
    RawConnection later;
    ASSERT_TRUE(later.connect(root / "mcp.sock"));
    later.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(later.receive(GUARD, closed).starts_with("HTTP/1.1 ")) << "closed: " << closed;
}

TEST(BridgeServerLifecycle, TakesOverAStaleSocketButNeverALiveOne) {
    testing::TempDir root(testing::TempRoot::Short);
    const fs::path path = root / "mcp.sock";
    leave_stale_socket(path);
    auto first = BridgeServer::start(path, idle_state());
    ASSERT_TRUE(first.has_value()) << first.error();

    auto second = BridgeServer::start(path, idle_state());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(),
              "bind(" + path.string() + "): another instance is already serving this socket");
    // The first instance still answers on its socket.
    EXPECT_EQ(testing::send_once(path, {"GET", "/nowhere"}).status, 404);
}

TEST(BridgeServerLifecycle, StartUpFailuresNameTheirStep) {
    testing::TempDir root(testing::TempRoot::Short);
    const std::string long_name(120, 's');
    auto too_long = BridgeServer::start(root / long_name, idle_state());
    ASSERT_FALSE(too_long.has_value());
    EXPECT_TRUE(too_long.error().starts_with("bind(" + (root / long_name).string() + "): "))
        << too_long.error();

    testing::write_file(root / "file", "x");
    auto no_folder = BridgeServer::start(root / "file" / "mcp.sock", idle_state());
    ASSERT_FALSE(no_folder.has_value());
    EXPECT_TRUE(no_folder.error().starts_with("create_dir_all(" + (root / "file").string() + "): "))
        << no_folder.error();

    EXPECT_EQ(BridgeServer::start("mcp.sock", idle_state()).error(), "socket path has no parent");
}

TEST(PeerCredentialsTest, OnlyAKnownPeerOfTheSameUserIsAccepted) {
    EXPECT_TRUE(is_same_user(PeerCredentials{1, 1000, 1000}, 1000));
    EXPECT_FALSE(is_same_user(PeerCredentials{1, 1001, 1000}, 1000));
    EXPECT_FALSE(is_same_user(PeerCredentials{1, 0, 0}, 1000));
    EXPECT_FALSE(is_same_user(std::nullopt, 1000));
}

TEST(PeerCredentialsTest, ARealConnectionReportsOurOwnUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto peer = peer_credentials(pair[0]);
    ASSERT_TRUE(peer.has_value());
    EXPECT_EQ(peer->uid, ::geteuid());
    EXPECT_EQ(peer->pid, ::getpid());
    EXPECT_TRUE(is_same_user(peer, ::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peer_credentials(-1).has_value());
}

}  // namespace
}  // namespace tolvane::mcp_socket
