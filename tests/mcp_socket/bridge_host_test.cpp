// The windowless host the sidecar's end-to-end tests drive: it prints its
// socket path, serves the real routes, prints each change notification, and
// ends cleanly (its socket removed) on stdin close and on SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "bridge_host_process.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

enum class Ending { StdinClosed, Terminated };

class BridgeHostProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(BridgeHostProgram, ServesTheRealRoutesAndEndsCleanly) {
    testing::TempDir root(testing::TempRoot::Short);
    HostProcess host = spawn_host(root.path());
    const std::filesystem::path socket = host.line();
    ASSERT_EQ(socket, root / "run" / "mcp.sock");

    const auto health = testing::send_once(socket, {"GET", "/healthz"});
    ASSERT_EQ(health.status, 200);
    EXPECT_EQ(Json::parse(health.body)["user_id"], "bridge-host-user");
    const auto created = testing::send_once(socket, {"POST", "/v1/projects", R"({"name":"E2E"})"});
    ASSERT_EQ(created.status, 200);
    const std::string id = Json::parse(created.body)["id"];
    EXPECT_EQ(host.line(), R"(mcp-data-changed {"projectId":")" + id + R"(","domain":"project"})");

    if (GetParam() == Ending::StdinClosed) {
        ::close(host.stdin_fd);
        host.stdin_fd = -1;
    } else {
        ::kill(host.pid, SIGTERM);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(host.pid, &status, 0), host.pid);
    host.pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

INSTANTIATE_TEST_SUITE_P(Endings, BridgeHostProgram,
                         ::testing::Values(Ending::StdinClosed, Ending::Terminated));

}  // namespace
}  // namespace tolvane::mcp_socket
