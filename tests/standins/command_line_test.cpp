// The options of tolvane-cloud-standin.

#include "cloud/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::standins::cloud {
namespace {

using namespace std::chrono_literals;

// The arguments start at the first option, without the program's name, and each value follows its
// option as a separate argument.
TEST(CloudCommandLine, ReadsEveryOption) {
    std::vector<std::string_view> arguments = {
        "--data", "/tmp/a.json", "--port",    "8123", "--access-token-seconds",
        "60",     "--files",     "/tmp/store"};
    auto options = parse_command_line(arguments);
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->port, 8123);
    EXPECT_EQ(options->data_file, std::filesystem::path("/tmp/a.json"));
    EXPECT_EQ(options->files_dir, std::filesystem::path("/tmp/store"));
    EXPECT_EQ(options->lifetimes.access, 60s);
    // No option here sets the refresh lifetime, so it must equal that of a default TokenLifetimes;
    // setting one lifetime leaves the other alone.
    EXPECT_EQ(options->lifetimes.refresh, TokenLifetimes{}.refresh);
}

TEST(CloudCommandLine, DefaultsToAFreePortInMemory) {
    auto options = parse_command_line({});
    ASSERT_TRUE(options.has_value());
    // Binding to port 0 lets the system pick a free one.
    EXPECT_EQ(options->port, 0);
    // An absent path is distinct from an empty one, and without arguments both paths are absent.
    EXPECT_FALSE(options->data_file);
    EXPECT_FALSE(options->files_dir);
    EXPECT_EQ(options->lifetimes.access, 3600s);
}

struct BadArguments {
    std::vector<std::string_view> arguments;
    std::string error;

    // Lets gtest print a failing case by its expected message instead of its raw bytes.
    friend void PrintTo(const BadArguments& bad, std::ostream* out) { *out << bad.error; }
};

class CloudCommandLineErrors : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CloudCommandLineErrors, NameTheProblem) {
    auto options = parse_command_line(GetParam().arguments);
    // Has to be fatal, since the error may be read only when there is no value.
    ASSERT_FALSE(options.has_value());
    EXPECT_EQ(options.error(), GetParam().error);
}

// Covers an unknown name, a missing value, a number below the range, a number with trailing text
// and a zero just under the lowest lifetime. No name function is given, so gtest numbers the cases
// from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CloudCommandLineErrors,
    ::testing::Values(
        BadArguments{{"--verbose"}, "unknown option \"--verbose\""},
        BadArguments{{"--port"}, "--port needs a value"},
        BadArguments{{"--port", "-1"}, "--port needs a whole number from 0 to 65535, not \"-1\""},
        BadArguments{{"--port", "80x"}, "--port needs a whole number from 0 to 65535, not \"80x\""},
        BadArguments{{"--access-token-seconds", "0"},
                     "--access-token-seconds needs a whole number from 1 to 31536000, not \"0\""}));

}  // namespace
}  // namespace tolvane::standins::cloud
