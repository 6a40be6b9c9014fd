// tolvane-cloud-standin as the run command starts it: the port line on
// standard output, serving, and an end on stdin closing or SIGTERM.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "cloud_client.hpp"
#include "infra/http/http_client.hpp"

extern char** environ;

namespace {

struct Running {
    pid_t pid = -1;
    int stdin_fd = -1;
    std::string first_line;
};

Running start_program(std::vector<std::string> arguments) {
    int to_child[2];
    int from_child[2];
    EXPECT_EQ(pipe(to_child), 0);
    EXPECT_EQ(pipe(from_child), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    arguments.insert(arguments.begin(), CLOUD_STANDIN_PROGRAM);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    Running running;
    EXPECT_EQ(posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    running.stdin_fd = to_child[1];
    char byte = 0;
    while (read(from_child[0], &byte, 1) == 1 && byte != '\n') running.first_line += byte;
    close(from_child[0]);
    return running;
}

int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class StopBy { ClosingStdin, Sigterm };

class CloudProgram : public ::testing::TestWithParam<StopBy> {};

TEST_P(CloudProgram, ServesOnThePortItPrintsUntilStopped) {
    Running running = start_program({});
    ASSERT_TRUE(running.first_line.starts_with("listening on 127.0.0.1:")) << running.first_line;
    std::string port = running.first_line.substr(std::string("listening on 127.0.0.1:").size());

    auto answer = tolvane::http::HttpClient().send(
        {.url = "http://127.0.0.1:" + port + "/v1/auth/me", .timeout = std::chrono::seconds(10)});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 401);

    if (GetParam() == StopBy::Sigterm) kill(running.pid, SIGTERM);
    close(running.stdin_fd);
    EXPECT_EQ(wait_exit(running.pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CloudProgram,
                         ::testing::Values(StopBy::ClosingStdin, StopBy::Sigterm),
                         [](const auto& test_case) {
                             return test_case.param == StopBy::Sigterm ? "Sigterm" : "ClosingStdin";
                         });

TEST(CloudProgramArguments, BadOptionIsReportedWithExitCodeTwo) {
    Running running = start_program({"--port", "70000"});
    close(running.stdin_fd);
    EXPECT_EQ(running.first_line,
              "tolvane-cloud-standin: --port needs a whole number from 0 to 65535, not \"70000\"");
    EXPECT_EQ(wait_exit(running.pid), 2);
}

}  // namespace
