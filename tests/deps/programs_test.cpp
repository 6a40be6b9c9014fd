// The programs the build places or the dependency prefix provides answer when run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "support/run_program.hpp"

namespace tolvane {
namespace {

struct ProgramCase {
    const char* name;
    const char* path;
    const char* version_flag;
    const char* says;

    // GoogleTest finds this by argument lookup and prints the case's name when a check fails;
    // without it the report would show the struct's raw bytes.
    friend void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }
};

class Programs : public ::testing::TestWithParam<ProgramCase> {};

// The existence check is fatal and comes first, so a missing program is reported by its path
// instead of as a failed run.
TEST_P(Programs, AnswersItsVersionFlag) {
    const ProgramCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::exists(c.path)) << c.path;
    const auto run = testing::run_program({c.path, c.version_flag});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr(c.says));
}

// The flag belongs to the case because ffmpeg takes one dash and the server two. The names end up
// in the test names, where only letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Cases, Programs,
                         ::testing::Values(ProgramCase{"tolvane_ffmpeg", TOLVANE_FFMPEG_SIDECAR,
                                                       "-version", "ffmpeg version"},
                                           ProgramCase{"llama_server", TOLVANE_LLAMA_SERVER_PATH,
                                                       "--version", "version: "}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane
