// tolvane-comfyui-standin as the run command starts it, and its options.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "comfyui/command_line.hpp"
#include "infra/http/http_client.hpp"

extern char** environ;

namespace tolvane::standins::comfyui {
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
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    arguments.insert(arguments.begin(), COMFYUI_STANDIN_PROGRAM);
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

enum class StopBy { ClosingStdin, Sigterm };

class ComfyProgram : public ::testing::TestWithParam<StopBy> {};

TEST_P(ComfyProgram, ServesUnderItsPrefixOnThePortItPrintsUntilStopped) {
    Running running = start_program({"--prefix", "/comfy", "--step-ms", "0"});
    constexpr std::string_view LEAD = "listening on 127.0.0.1:";
    ASSERT_TRUE(running.first_line.starts_with(LEAD)) << running.first_line;
    const std::string port = running.first_line.substr(LEAD.size());

    auto answer = http::HttpClient().send({.url = "http://127.0.0.1:" + port +
                                                  "/comfy/system_stats",
                                           .timeout = std::chrono::seconds(10)});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);

    if (GetParam() == StopBy::Sigterm) kill(running.pid, SIGTERM);
    close(running.stdin_fd);
    int status = 0;
    waitpid(running.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Table, ComfyProgram,
                         ::testing::Values(StopBy::ClosingStdin, StopBy::Sigterm));

TEST(ComfyCommandLine, ReadsEveryOption) {
    std::vector<std::string_view> arguments{"--port",    "8188",          "--prefix",
                                            "/comfy",    "--step-ms",     "5",
                                            "--large-outputs"};
    auto options = parse_command_line(arguments);
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->port, 8188);
    EXPECT_EQ(options->path_prefix, "/comfy");
    EXPECT_EQ(options->default_script.step_delay, std::chrono::milliseconds(5));
    EXPECT_EQ(options->default_script.output, OutputSize::Large);
}

struct BadLine {
    std::vector<std::string_view> arguments;
    std::string error;

    friend void PrintTo(const BadLine& line, std::ostream* out) { *out << line.error; }
};

class ComfyCommandLineRefusals : public ::testing::TestWithParam<BadLine> {};

TEST_P(ComfyCommandLineRefusals, RefusesWithTheTextToPrint) {
    auto options = parse_command_line(GetParam().arguments);
    ASSERT_FALSE(options.has_value());
    EXPECT_EQ(options.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComfyCommandLineRefusals,
    ::testing::Values(
        BadLine{{"--verbose"}, "unknown option \"--verbose\""},
        BadLine{{"--port"}, "--port needs a value"},
        BadLine{{"--port", "70000"}, "--port needs a whole number from 0 to 65535, not \"70000\""},
        BadLine{{"--step-ms", "-1"},
                "--step-ms needs a whole number from 0 to 60000, not \"-1\""},
        BadLine{{"--prefix", "comfy"}, "--prefix needs a path such as /comfy, not \"comfy\""},
        BadLine{{"--prefix", "/comfy/"}, "--prefix needs a path such as /comfy, not \"/comfy/\""}));

}  // namespace
}  // namespace tolvane::standins::comfyui
