// tolvane-chat-host-standin as a test or a user starts it, and its options.

#include <gtest/gtest.h>

#include <csignal>

#include "chat_host/command_line.hpp"
#include "chat_host_fixture.hpp"
#include "support/started_program.hpp"

namespace tolvane::testing {
namespace {

using standins::chat_host::ChatHostMode;
using standins::chat_host::parse_command_line;

constexpr std::string_view LEAD = "listening on 127.0.0.1:";

struct ProgramCase {
    std::string_view name;
    std::vector<std::string> arguments;
    std::string chat_path;   // answered 200
    std::string comfy_path;  // answered 200; empty: not asked
    bool sigterm = false;

    friend void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }
};

class ChatHostProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ChatHostProgram, ServesOnThePortItPrintsUntilStopped) {
    std::vector<std::string> argv{CHAT_HOST_STANDIN_PROGRAM};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    StartedProgram program = start_program(argv);
    ASSERT_TRUE(program.first_line.starts_with(LEAD)) << program.first_line;
    const std::string root = "http://127.0.0.1:" + program.first_line.substr(LEAD.size());

    EXPECT_EQ(get(root + GetParam().chat_path).status, 200);
    if (!GetParam().comfy_path.empty()) {
        EXPECT_EQ(get(root + GetParam().comfy_path).status, 200);
    }

    if (GetParam().sigterm) kill(program.pid, SIGTERM);
    EXPECT_EQ(stop_and_wait(program), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatHostProgram,
    ::testing::Values(
        ProgramCase{"alone", {"--mode", "swapping", "--prefix", "/ollama"}, "/ollama/api/ps", ""},
        ProgramCase{"alone_sigterm", {"--mode", "opaque"}, "/v1/models", "", true},
        ProgramCase{
            "with_comfyui", {"--with-comfyui", "--api-key", "k"}, "/api/version", "/system_stats"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChatHostCommandLine, ReadsEveryOption) {
    std::vector<std::string_view> arguments{"--port",    "11434",  "--prefix",
                                            "/ollama",   "--mode", "no-ps",
                                            "--api-key", "sk-1",   "--with-comfyui"};
    auto options = parse_command_line(arguments);
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->chat.port, 11434);
    EXPECT_EQ(options->chat.path_prefix, "/ollama");
    EXPECT_EQ(options->chat.mode, ChatHostMode::NoPs);
    EXPECT_EQ(options->chat.api_key, "sk-1");
    EXPECT_TRUE(options->with_comfyui);
}

struct BadLine {
    std::vector<std::string_view> arguments;
    std::string error;

    friend void PrintTo(const BadLine& line, std::ostream* out) { *out << line.error; }
};

class ChatHostCommandLineRefusals : public ::testing::TestWithParam<BadLine> {};

TEST_P(ChatHostCommandLineRefusals, RefusesWithTheTextToPrint) {
    auto options = parse_command_line(GetParam().arguments);
    ASSERT_FALSE(options.has_value());
    EXPECT_EQ(options.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatHostCommandLineRefusals,
    ::testing::Values(
        BadLine{{"--verbose"}, "unknown option \"--verbose\""},
        BadLine{{"--mode"}, "--mode needs a value"},
        BadLine{{"--mode", "Stock"}, "unknown mode \"Stock\""},
        BadLine{{"--port", "70000"}, "--port needs a whole number from 0 to 65535, not \"70000\""},
        BadLine{{"--prefix", "ollama"}, "--prefix needs a path such as /ollama, not \"ollama\""},
        BadLine{{"--prefix", "/ollama/"},
                "--prefix needs a path such as /ollama, not \"/ollama/\""}));

}  // namespace
}  // namespace tolvane::testing
