// tolvane-cloud-standin as the run command starts it: the port line on
// standard output, serving, and an end on stdin closing or SIGTERM.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "cloud_client.hpp"
#include "infra/http/http_client.hpp"
#include "support/started_program.hpp"

namespace {

using tolvane::testing::ErrorOutput;
using tolvane::testing::start_program;
using tolvane::testing::StartedProgram;

enum class StopBy { ClosingStdin, Sigterm };

// Runs the same start and request once for each way of stopping, so both are tried on a program
// that has already served.
class CloudProgram : public ::testing::TestWithParam<StopBy> {};

TEST_P(CloudProgram, ServesOnThePortItPrintsUntilStopped) {
    StartedProgram program = start_program({CLOUD_STANDIN_PROGRAM});
    ASSERT_TRUE(program.first_line.starts_with("listening on 127.0.0.1:")) << program.first_line;
    // What follows the prefix is the port the program reports, and the request below goes there
    // instead of to a port fixed in advance.
    std::string port = program.first_line.substr(std::string("listening on 127.0.0.1:").size());

    auto answer = tolvane::http::HttpClient().send(
        {.url = "http://127.0.0.1:" + port + "/v1/auth/me", .timeout = std::chrono::seconds(10)});
    ASSERT_TRUE(answer.has_value());
    // No token is sent, so a 401 is the expected answer and is enough to show that the routes are
    // being served.
    EXPECT_EQ(answer->status, 401);

    // The other case sends no signal and leaves the ending to stop_and_wait. Exit code 0 is
    // expected of both.
    if (GetParam() == StopBy::Sigterm) kill(program.pid, SIGTERM);
    EXPECT_EQ(stop_and_wait(program), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CloudProgram,
                         ::testing::Values(StopBy::ClosingStdin, StopBy::Sigterm),
                         [](const auto& test_case) {
                             return test_case.param == StopBy::Sigterm ? "Sigterm" : "ClosingStdin";
                         });

TEST(CloudProgramArguments, BadOptionIsReportedWithExitCodeTwo) {
    // 70000 lies above the highest port, 65535. Error output is asked for because the first line
    // expected here is the complaint, not the port line.
    StartedProgram program =
        start_program({CLOUD_STANDIN_PROGRAM, "--port", "70000"}, ErrorOutput::WithFirstLine);
    EXPECT_EQ(program.first_line,
              "tolvane-cloud-standin: --port needs a whole number from 0 to 65535, not \"70000\"");
    EXPECT_EQ(stop_and_wait(program), 2);
}

}  // namespace
