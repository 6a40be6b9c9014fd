/*
 * Runs short shell scripts to completion through run_child_process and checks what comes back: a
 * raw wait status with the tail of the output, or an error that names the stage and the reason. A
 * parameterized test varies the script, the treatment of standard output and the size of the tail.
 * The remaining tests cover exit codes and signals, programs that cannot start, and what a program
 * finds on its standard input.
 */
#include "infra/child_process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

struct OutputCase {
    const char* name;
    ChildOutput standard_output;
    std::string script;
    std::size_t tail_bytes;
    std::string expected_tail;
};

class ChildOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(ChildOutputTest, CollectsWhatTheRunAsksFor) {
    const OutputCase& c = GetParam();
    auto ended = run_child_process({.argv = {"/bin/sh", "-c", c.script},
                                    .standard_output = c.standard_output,
                                    .tail_bytes = c.tail_bytes});
    ASSERT_TRUE(ended.has_value()) << ended.error().reason;
    EXPECT_TRUE(WIFEXITED(ended->status));
    EXPECT_EQ(ended->output_tail, c.expected_tail);
}

// Standard error is collected in every case, while standard output joins it under Collect. In the
// two "aé" cases the bytes are 61 C3 A9: a tail of 1 would begin at A9, in the middle of the
// character, so nothing is left, while a tail of 2 begins at C3 and keeps it whole. The long case
// writes 3003 bytes, of which the last 8 are five x and END.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChildOutputTest,
    testing::Values(
        OutputCase{"error_only", ChildOutput::Discard, "echo out; echo err >&2", 100, "err\n"},
        OutputCase{"both", ChildOutput::Collect, "echo out; echo err >&2", 100, "out\nerr\n"},
        OutputCase{"last_bytes", ChildOutput::Discard, "printf abcdefghij >&2", 4, "ghij"},
        // "é" is two bytes: a cut that would start inside it starts after it.
        OutputCase{"character_boundary", ChildOutput::Discard, "printf 'aé' >&2", 1, ""},
        OutputCase{"character_kept", ChildOutput::Discard, "printf 'aé' >&2", 2, "é"},
        // Far more than twice the tail: memory stays bounded and the end is kept.
        OutputCase{"long_output", ChildOutput::Discard,
                   "i=0; while [ $i -lt 3000 ]; do printf x >&2; i=$((i+1)); done; printf END >&2",
                   8, "xxxxxEND"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChildProcess, ReportsTheExitStatusAndTheSignal) {
    auto failed = run_child_process({.argv = {"/bin/sh", "-c", "exit 3"}});
    ASSERT_TRUE(failed.has_value());
    // The status is in the encoded form of waitpid, so the code and the signal must be taken out
    // with the macros and not compared directly.
    EXPECT_EQ(WEXITSTATUS(failed->status), 3);
    auto killed = run_child_process({.argv = {"/bin/sh", "-c", "kill -TERM $$"}});
    ASSERT_TRUE(killed.has_value());
    ASSERT_TRUE(WIFSIGNALED(killed->status));
    EXPECT_EQ(WTERMSIG(killed->status), SIGTERM);
}

TEST(ChildProcess, AProgramThatCannotStartIsAStartError) {
    // An empty argument list names no program at all and must be refused in the same stage as a
    // path that does not exist.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"/nonexistent/program"}, std::vector<std::string>{}}) {
        auto ended = run_child_process({.argv = argv});
        ASSERT_FALSE(ended.has_value());
        EXPECT_EQ(ended.error().stage, ChildProcessError::Stage::Start);
        EXPECT_FALSE(ended.error().reason.empty());
    }
}

TEST(ChildProcess, StandardInputReadsNothing) {
    // If cat had an open terminal or pipe as its input it could block, and "done" would never be
    // written. Collecting standard output too means that any byte cat copied would show up before
    // "done".
    auto ended = run_child_process(
        {.argv = {"/bin/sh", "-c", "cat; echo done >&2"}, .standard_output = ChildOutput::Collect});
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->output_tail, "done\n");
}

}  // namespace
}  // namespace tolvane
