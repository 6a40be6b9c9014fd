// The server's life on its socket: folder and socket modes, the peer check,
// taking over a stale socket but never a live one, the start-up failures and
// the socket's removal at stop.

#include "mcp_socket/bridge_server.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bridge_fixture.hpp"
#include "mcp_socket/peer_credentials.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

BridgeState idle_state() {
    return BridgeState{std::make_shared<RecordingBridgeHost>(),
                       std::make_shared<RecordingCrashReportClient>(false), RunRegistry(),
                       std::make_shared<std::mutex>(), "/nonexistent", &system_clock()};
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
