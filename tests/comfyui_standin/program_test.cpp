// tolvane-comfyui-standin as the run command starts it, and its options.

#include <gtest/gtest.h>

#include <csignal>

#include "comfyui/command_line.hpp"
#include "infra/http/http_client.hpp"
#include "support/started_program.hpp"

namespace tolvane::standins::comfyui {
namespace {

using tolvane::testing::start_program;
using tolvane::testing::StartedProgram;

// The two ways to end the program, each of which must lead to a clean exit with status 0.
enum class StopBy { ClosingStdin, Sigterm };

class ComfyProgram : public ::testing::TestWithParam<StopBy> {};

TEST_P(ComfyProgram, ServesUnderItsPrefixOnThePortItPrintsUntilStopped) {
    // No port is passed, so the test has to learn it from the first line the program prints.
    StartedProgram program =
        start_program({COMFYUI_STANDIN_PROGRAM, "--prefix", "/comfy", "--step-ms", "0"});
    constexpr std::string_view LEAD = "listening on 127.0.0.1:";
    ASSERT_TRUE(program.first_line.starts_with(LEAD)) << program.first_line;
    // All that follows the lead is taken as the port and goes into the URL as it is, so the line
    // must hold nothing after the number.
    const std::string port = program.first_line.substr(LEAD.size());

    auto answer =
        http::HttpClient().send({.url = "http://127.0.0.1:" + port + "/comfy/system_stats",
                                 .timeout = std::chrono::seconds(10)});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);

    // Only the Sigterm case sends a signal; in the other, stop_and_wait alone has to bring the
    // program to its end.
    if (GetParam() == StopBy::Sigterm) kill(program.pid, SIGTERM);
    EXPECT_EQ(stop_and_wait(program), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ComfyProgram,
                         ::testing::Values(StopBy::ClosingStdin, StopBy::Sigterm));

TEST(ComfyCommandLine, ReadsEveryOption) {
    // The first three options are each followed by a value, while the last two are flags that
    // stand alone.
    std::vector<std::string_view> arguments{"--port",          "8188",          "--prefix",
                                            "/comfy",          "--step-ms",     "5",
                                            "--large-outputs", "--video-models"};
    auto options = parse_command_line(arguments);
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->port, 8188);
    EXPECT_EQ(options->path_prefix, "/comfy");
    EXPECT_EQ(options->default_script.step_delay, std::chrono::milliseconds(5));
    EXPECT_EQ(options->default_script.output, OutputSize::Large);
    // Vectors are compared in order, so the folder must list exactly these two files in this
    // sequence.
    EXPECT_EQ(
        options->model_folders["diffusion_models"],
        (std::vector<std::string>{"flux2-dev-fp8.safetensors", "minimax_h3_i2v_fp8.safetensors"}));
}

// The arguments are views of string literals, which live as long as the program, so the table can
// keep them without copies.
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

// The rows cover an unknown option, a missing value, numbers on either side of their range, and
// prefixes. A prefix must start with a slash and must not end in one, so both "comfy" and
// "/comfy/" are refused. Where a value is at fault, the message quotes it back.
INSTANTIATE_TEST_SUITE_P(
    Table, ComfyCommandLineRefusals,
    ::testing::Values(
        BadLine{{"--verbose"}, "unknown option \"--verbose\""},
        BadLine{{"--port"}, "--port needs a value"},
        BadLine{{"--port", "70000"}, "--port needs a whole number from 0 to 65535, not \"70000\""},
        BadLine{{"--step-ms", "-1"}, "--step-ms needs a whole number from 0 to 60000, not \"-1\""},
        BadLine{{"--prefix", "comfy"}, "--prefix needs a path such as /comfy, not \"comfy\""},
        BadLine{{"--prefix", "/comfy/"}, "--prefix needs a path such as /comfy, not \"/comfy/\""}));

}  // namespace
}  // namespace tolvane::standins::comfyui
