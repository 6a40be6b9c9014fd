// A started program followed by its handle: the exit status and its text,
// the remembered exit, kill, the added environment, a start that fails and
// the end of the program with the process that started it.

#include "infra/child_handle.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

// PrintTo is found by GoogleTest through argument-dependent lookup, so a failing case prints as
// its name and not as a dump of its bytes.
struct StatusCase {
    const char* name;
    const char* script;
    bool success;
    const char* text;
    friend void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }
};

class ChildExit : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ChildExit, ReportsHowTheProgramEnded) {
    auto child = ChildHandle::spawn({.argv = {"/bin/sh", "-c", GetParam().script}});
    ASSERT_TRUE(child.has_value()) << child.error().message();
    auto status = child->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->success(), GetParam().success);
    EXPECT_EQ(status->text(), GetParam().text);
}

// In the two kill scripts `$$` is the shell's own process id, so the shell dies of the signal
// itself. The handle then has a signal to report and not an exit code, which is why success is
// false and the text names the signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChildExit,
    ::testing::Values(StatusCase{"zero", "exit 0", true, "exit status: 0"},
                      StatusCase{"one", "exit 1", false, "exit status: 1"},
                      StatusCase{"killed", "kill -KILL $$", false, "signal: 9 (SIGKILL)"},
                      StatusCase{"terminated", "kill -TERM $$", false, "signal: 15 (SIGTERM)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ChildExit, TheCoreDumpIsNamed) {
    // These statuses are built by hand in the layout that wait uses on Linux: the low seven bits
    // hold the signal and WCOREFLAG marks the dump. That tests the text without needing a real
    // core dump, which depends on system limits. Signal 64 has no name to show, so its text ends
    // at the number.
    EXPECT_EQ(ExitStatus(SIGABRT | WCOREFLAG).text(), "signal: 6 (SIGABRT) (core dumped)");
    EXPECT_EQ(ExitStatus(64).text(), "signal: 64");
}

TEST(ChildHandle, TryWaitKillAndTheRememberedExit) {
    auto child = ChildHandle::spawn({.argv = {"/bin/sleep", "30"}});
    ASSERT_TRUE(child.has_value());
    // The id is copied now because the handle gives none once the program has been killed.
    const pid_t pid = *child->id();
    auto running = child->try_wait();
    ASSERT_TRUE(running.has_value());
    EXPECT_FALSE(running->has_value());

    ASSERT_TRUE(child->kill().has_value());
    EXPECT_FALSE(child->id().has_value());
    // Signal 0 delivers nothing and just checks that the process exists. A zombie still counts as
    // existing, so ESRCH shows that kill also collected the exit status.
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH);  // killed and reaped
    auto seen = child->try_wait();
    ASSERT_TRUE(seen.has_value() && seen->has_value());
    EXPECT_EQ((*seen)->text(), "signal: 9 (SIGKILL)");
    EXPECT_TRUE(child->kill().has_value());  // a second kill does nothing
    EXPECT_EQ(child->wait()->text(), "signal: 9 (SIGKILL)");
}

TEST(ChildHandle, AMovedFromHandleNamesNoProcess) {
    auto child = ChildHandle::spawn({.argv = {"/bin/sleep", "30"}});
    ASSERT_TRUE(child.has_value());
    // The move empties the ChildHandle but not the expected around it, so `child->` may still be
    // used below. Unlike a repeated kill on an ended program, a kill through the emptied handle is
    // an error.
    ChildHandle owner = std::move(*child);
    EXPECT_FALSE(child->id().has_value());
    EXPECT_FALSE(child->kill().has_value());
    EXPECT_FALSE(child->try_wait().has_value());
    EXPECT_TRUE(owner.kill().has_value());
}

TEST(ChildHandle, TheAddedVariableReplacesTheInheritedOne) {
    testing::TempDir dir;
    const auto out = dir / "env.txt";
    ::setenv("TOLVANE_CHILD_TEST", "inherited", 1);
    // The shell expands both variables inside the started program, so the file shows the
    // environment it really received. HOME is printed as well to prove that adding one variable
    // keeps the rest of the inherited ones.
    auto child = ChildHandle::spawn(
        {.argv = {"/bin/sh", "-c",
                  "printf '%s|%s' \"$TOLVANE_CHILD_TEST\" \"$HOME\" > " + out.string()},
         .extra_env = {"TOLVANE_CHILD_TEST=added"}});
    ::unsetenv("TOLVANE_CHILD_TEST");
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(child->wait().has_value());
    EXPECT_EQ(testing::read_file(out),
              std::string("added|") + (getenv("HOME") ? getenv("HOME") : ""));
}

TEST(ChildHandle, AProgramThatCannotStartSaysWhy) {
    auto missing = ChildHandle::spawn({.argv = {"/nonexistent/program"}});
    ASSERT_FALSE(missing.has_value());
    // The failed exec comes back as an error from spawn itself, not as a started child that exits
    // with a code.
    EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
    auto empty = ChildHandle::spawn({.argv = {}});
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().kind(), IoErrorKind::InvalidInput);
}

// Gone, or a zombie that its new parent has not reaped yet.
bool process_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself contain ") ", so the search runs from
    // the end. In "42 (sleep) Z 1" it finds index 9, and the state letter is at 11.
    const std::size_t name_end = line.rfind(") ");
    return name_end == std::string::npos || line.compare(name_end + 2, 1, "Z") == 0;
}

TEST(ChildHandle, TheProgramEndsWhenTheProcessThatStartedItIsKilled) {
    int pid_pipe[2];
    ASSERT_EQ(::pipe(pid_pipe), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        // The small parent: starts the program, says its id, then waits to be killed.
        ::close(pid_pipe[0]);
        auto child = ChildHandle::spawn({.argv = {"/bin/sleep", "30"}});
        // A failed spawn sends -1, so the test fails on the id check and does not wait for a
        // message that never comes.
        const pid_t started = child ? *child->id() : -1;
        if (::write(pid_pipe[1], &started, sizeof started) != sizeof started) ::_exit(1);
        // The loop is needed because pause returns after a handled signal, and this copy of the
        // test must never run on into the rest of the suite.
        for (;;) ::pause();
    }
    ::close(pid_pipe[1]);
    pid_t program = -1;
    const ssize_t got = ::read(pid_pipe[0], &program, sizeof program);
    ::close(pid_pipe[0]);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof program));
    ASSERT_GT(program, 0);

    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    // The program's end follows its parent's death with some delay, so it is polled for up to ten
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!process_ended(program) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Checked once more after the loop, so that an end just at the deadline still counts. A
    // program that did survive is killed here, so it does not linger after the test.
    const bool ended = process_ended(program);
    if (!ended) ::kill(program, SIGKILL);
    EXPECT_TRUE(ended) << "the program outlived the process that started it";
}

}  // namespace
}  // namespace tolvane
