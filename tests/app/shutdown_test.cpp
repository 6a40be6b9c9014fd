/*
 * Checks the shutdown path: raising the flag, stopping the engines, asking the shell to exit, and
 * flushing pending project timestamps within a bound. One fixture routes the process-wide log into
 * a captured console so the tests can match its lines; the other points the data directory at a
 * temporary folder so the flush works on real project files. Time is driven by a ManualClock where
 * a test depends on an interval or bound, while real-time deadlines only keep a failing test from
 * hanging.
 */
#include "app/shutdown.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "infra/clock.hpp"
#include "infra/log.hpp"
#include "infra/log_pipeline.hpp"
#include "infra/paths.hpp"
#include "infra/time_format.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/projects.hpp"
#include "support/captured_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::CapturedStream;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

class ShutdownLog : public ::testing::Test {
protected:
    ShutdownLog() {
        auto pipeline = std::make_shared<log::LogPipeline>(
            log::LogFilter::parse("shutdown=info").filter, system_clock());
        // Colour is off so that the expected lines match as plain substrings, with no escape codes
        // inside them.
        pipeline->add_console(m_console.get(), log::Colour::Off);
        log::install_pipeline(pipeline);
    }
    // The destructor body runs before members are destroyed, so the pipeline is uninstalled while
    // m_console, which it writes to, still exists.
    ~ShutdownLog() override { log::install_pipeline(nullptr); }
    static std::size_t count(const std::string& text, std::string_view line) {
        std::size_t n = 0;
        // The search resumes one character after each match, so overlapping matches count too:
        // "aa" occurs twice in "aaa".
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    CapturedStream m_console;
};

TEST_F(ShutdownLog, PrepareRaisesTheFlagAndLogsBothLinesEveryTime) {
    ShutdownState state;
    shutdown_prepare(state);
    EXPECT_TRUE(state.is_shutting_down());
    // A second call must log again, hence the counts of two below; the flag simply stays up.
    shutdown_prepare(state);
    EXPECT_TRUE(state.is_shutting_down());
    const std::string text = m_console.text();
    EXPECT_EQ(count(text, "[INFO] [shutdown] shutdown_prepare started"), 2u) << text;
    EXPECT_EQ(count(text, "[INFO] [shutdown] shutdown_prepare complete"), 2u) << text;
}

// Every engine's flags go up before any engine waits for its load lock, so
// work on one engine stops while another's model is being dropped.
TEST_F(ShutdownLog, EveryEnginesFlagsRiseBeforeAnyModelIsDropped) {
    // Both routes into shutdown, the direct call and the Exit event, must keep the same order.
    for (const bool by_exit : {false, true}) {
        auto state = std::make_shared<ShutdownState>();
        std::vector<std::string> steps;
        for (const std::string name : {"embedding", "llm"}) {
            // Each hook copies name, which ends with its loop iteration, but shares steps by
            // reference so that one list records the order across engines.
            state->engines.push_back(
                {.raise_abort_flags = [&steps, name] { steps.push_back(name + " flags"); },
                 .drop_models = [&steps, name] { steps.push_back(name + " models"); }});
        }
        if (by_exit) {
            EXPECT_TRUE(handle_run_event(ExitTargets{.shutdown = state}, shell::RunEvent::Exit));
        } else {
            shutdown_prepare(*state);
        }
        EXPECT_TRUE(state->is_shutting_down());
        // Handling each engine completely in turn would put "embedding models" second and fail
        // here.
        EXPECT_EQ(steps, (std::vector<std::string>{"embedding flags", "llm flags",
                                                   "embedding models", "llm models"}))
            << by_exit;
    }
}

TEST_F(ShutdownLog, ExitAsksTheShellForStatusZero) {
    std::vector<int> codes;
    // The request only records the code, so the test process survives the exit it asks for.
    shutdown_exit(ExitRequest{[&](int code) { codes.push_back(code); }});
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_NE(m_console.text().find("[INFO] [shutdown] shutdown_exit requested — exiting app"),
              std::string::npos);
}

class ExitHandling : public ::testing::Test {
protected:
    std::string updated_at(const std::string& id) {
        auto project = project::read_project_metadata(id);
        // A failed read yields a marker that equals no timestamp, so comparisons fail visibly
        // instead of dereferencing an empty result.
        return project ? project->updated_at : std::string("unreadable");
    }
    // Declared before m_env, whose initialiser reads this folder's path; members are built in
    // declaration order.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(ExitHandling, OnlyTheExitEventActs) {
    auto targets = ExitTargets{.dirty = std::make_shared<project::DirtyTimestamps>(),
                               .shutdown = std::make_shared<ShutdownState>()};
    for (shell::RunEvent ignored : {shell::RunEvent::Ready, shell::RunEvent::ExitRequested}) {
        EXPECT_TRUE(handle_run_event(targets, ignored));
        EXPECT_FALSE(targets.shutdown->is_shutting_down());
    }
    EXPECT_TRUE(handle_run_event(targets, shell::RunEvent::Exit));
    EXPECT_TRUE(targets.shutdown->is_shutting_down());
    // States that were never registered are skipped.
    EXPECT_TRUE(handle_run_event(ExitTargets{}, shell::RunEvent::Exit));
}

TEST_F(ExitHandling, FlushesThePendingProjectTimestamps) {
    ManualClock clock;
    auto project = project::create_project("Film", "user", clock);
    ASSERT_TRUE(project.has_value()) << project.error().message;
    auto dirty = std::make_shared<project::DirtyTimestamps>(clock);
    dirty->mark_dirty(project->id);
    clock.advance(10s);
    dirty->mark_dirty(project->id);  // within the interval: left for the flush
    // Read before the exit, so the final inequality proves that the flush wrote the new time and
    // not the second mark_dirty.
    const std::string before = updated_at(project->id);

    EXPECT_TRUE(handle_run_event(ExitTargets{.dirty = dirty}, shell::RunEvent::Exit));

    EXPECT_EQ(updated_at(project->id), rfc3339_utc(clock.now()));
    EXPECT_NE(updated_at(project->id), before);
}

// Opens the FIFO's writing end once the flush is blocked reading it: before
// that, a non-blocking open finds no reader.
int open_when_read(const std::filesystem::path& fifo) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // Only ENXIO, meaning no reader yet, is retried; any other error returns -1 at once with
        // errno set for the caller's message.
        if (fd >= 0 || errno != ENXIO) return fd;
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

TEST_F(ExitHandling, AFlushThatBlocksCannotHoldTheExit) {
    auto project = project::create_project("Film", "user");
    ASSERT_TRUE(project.has_value()) << project.error().message;
    auto dirty = std::make_shared<project::DirtyTimestamps>();
    dirty->mark_dirty(project->id);
    // A FIFO in place of project.json: reading it blocks until someone writes.
    const auto json_path = paths::project_json_path(project->id);
    // Kept to be fed through the FIFO later, so the blocked read ends with valid project data.
    const std::string saved = tolvane::testing::read_file(json_path);
    std::filesystem::remove(json_path);
    ASSERT_EQ(::mkfifo(json_path.c_str(), 0600), 0);
    auto shutdown = std::make_shared<ShutdownState>();
    ManualClock clock;
    const ExitHandlingOptions options{.flush_bound = 60s, .clock = &clock};

    // Runs on its own thread because the call returns only after this thread advances the clock.
    auto exit = std::async(std::launch::async, [&] {
        return handle_run_event(ExitTargets{.dirty = dirty, .shutdown = shutdown},
                                shell::RunEvent::Exit, options);
    });
    const int fd = open_when_read(json_path);
    // The flush is stuck and the injected clock has not moved: the exit waits.
    const std::future_status before_the_bound = exit.wait_for(0s);
    // Must come before the assertion on fd: a fatal failure returns early, and the destructor of a
    // std::async future waits for its task, which would hang with the clock still.
    clock.advance(options.flush_bound);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(before_the_bound, std::future_status::timeout);
    // Ten real seconds are far less than the bound: only the injected clock ends the wait.
    ASSERT_EQ(exit.wait_for(10s), std::future_status::ready);
    // False reports that the flush was given up at its bound; the shutdown flag must be raised all
    // the same.
    EXPECT_FALSE(exit.get());
    EXPECT_TRUE(shutdown->is_shutting_down());

    // Let the stuck flush finish before the folder and the process go away: the
    // abandoned work holds its own reference to the timestamps until it ends.
    ASSERT_EQ(::write(fd, saved.data(), saved.size()), static_cast<ssize_t>(saved.size()));
    ::close(fd);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The count falls from two to one when the abandoned work releases its copy, leaving only this
    // test's pointer.
    while (dirty.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(dirty.use_count(), 1);
    // A regular file here shows that the late flush replaced the FIFO with a real project.json.
    EXPECT_TRUE(std::filesystem::is_regular_file(json_path));
}

}  // namespace
}  // namespace tolvane::app
