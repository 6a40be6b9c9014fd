// The windowless host the sidecar's end-to-end tests drive: it prints its
// socket path, serves the real routes, prints each change notification, and
// ends cleanly (its socket removed) on stdin close and on SIGTERM.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

extern char** environ;

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

struct Host {
    pid_t pid = -1;
    int stdin_fd = -1;
    FILE* out = nullptr;

    // A test that stops early must not leave the program running.
    ~Host() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (stdin_fd >= 0) ::close(stdin_fd);
        if (out != nullptr) std::fclose(out);
    }

    std::string line() {
        char buffer[4096];
        if (std::fgets(buffer, sizeof(buffer), out) == nullptr) return {};
        std::string text(buffer);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
};

Host spawn_host(const std::filesystem::path& data_dir) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TOLVANE_BRIDGE_HOST;
    std::string flag = "--data-dir";
    std::string dir = data_dir.string();
    char* argv[] = {program.data(), flag.data(), dir.data(), nullptr};
    Host host;
    EXPECT_EQ(::posix_spawn(&host.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    host.stdin_fd = in[1];
    host.out = ::fdopen(out[0], "r");
    return host;
}

enum class Ending { StdinClosed, Terminated };

class BridgeHostProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(BridgeHostProgram, ServesTheRealRoutesAndEndsCleanly) {
    testing::TempDir root(testing::TempRoot::Short);
    Host host = spawn_host(root.path());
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
