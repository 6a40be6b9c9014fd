/*
 * Runs setup_logging from a hand-made environment and then logs through the free functions,
 * comparing what reaches the console, the notes stream and the per-target dev files. Those
 * functions go through one installed pipeline shared by the process, so a test must call setup
 * before it logs, and the fixture removes the pipeline afterwards. A manual clock holds time
 * still, which lets whole lines be compared as exact text. The last test covers the step before
 * all this, reading the environment from process variables.
 */
#include "infra/log_setup.hpp"

#include <gtest/gtest.h>

#include <time.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "infra/log.hpp"
#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::log {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CapturedStream;

// 2023-11-14T22:13:20.123Z
const Clock::WallTime START = Clock::WallTime{1'700'000'000'123ms};

class LogSetupTest : public ::testing::Test {
protected:
    // GoogleTest calls this before the fixture's members are destroyed. The installed pipeline
    // follows m_clock and writes to the captured streams, so it has to be gone before they are.
    void TearDown() override { install_pipeline(nullptr); }

    // May be called more than once in a test; the later call puts a new pipeline in place of the
    // earlier one. Fields left out of the environment are absent, which is not the same as empty.
    LogSetupOutcome setup(LogEnvironment environment) {
        return setup_logging({.environment = std::move(environment),
                              .app_dir = m_app_dir.path(),
                              .clock = m_clock,
                              .console = m_console.get(),
                              .notes = m_notes.get()});
    }

    testing::TempDir m_app_dir;
    // Time moves only through advance(), and the pipeline sees the move after setup: one second on
    // from START, lines are stamped 22:13:21.123Z.
    ManualClock m_clock{START};
    CapturedStream m_console;
    CapturedStream m_notes;
};

// On the console, fields follow the message as key=value parted by spaces, and a floating-point
// value is rounded to one decimal, so 0.26 prints as 0.3. The debug call at the end must leave no
// trace in the text.
TEST_F(LogSetupTest, ConsoleLineFormat) {
    setup({.log_level = "info", .no_color = "1"});
    info("studio_lib", "studio starting (log_level={}, env=production)", "info");
    m_clock.advance(1s);
    write(Level::Warn, "auth", "REFRESH_FAILED",
          {{"event", "REFRESH_FAILED"}, {"attempt", 2u}, {"ratio", 0.26}, {"ok", false}});
    write(Level::Error, "studio_lib::infra::error", "Database error: locked");
    debug("studio_lib", "dropped: {}", "debug is off");

    EXPECT_EQ(m_console.text(),
              "[2023-11-14T22:13:20.123Z] [INFO] [studio_lib] studio starting (log_level=info, "
              "env=production)\n"
              "[2023-11-14T22:13:21.123Z] [WARN] [auth] REFRESH_FAILED event=REFRESH_FAILED "
              "attempt=2 ratio=0.3 ok=false\n"
              "[2023-11-14T22:13:21.123Z] [ERROR] [studio_lib::infra::error] Database error: "
              "locked\n");
}

TEST_F(LogSetupTest, LevelNamesAndDefaultFilter) {
    LogSetupOutcome outcome = setup({.log_level = "trace", .no_color = "1"});
    EXPECT_EQ(outcome.log_level, "trace");
    trace("t", "a");
    debug("t", "b");
    info("t", "c");
    warn("t", "d");
    error("t", "e");
    EXPECT_EQ(m_console.text(),
              "[2023-11-14T22:13:20.123Z] [TRACE] [t] a\n"
              "[2023-11-14T22:13:20.123Z] [DEBUG] [t] b\n"
              "[2023-11-14T22:13:20.123Z] [INFO] [t] c\n"
              "[2023-11-14T22:13:20.123Z] [WARN] [t] d\n"
              "[2023-11-14T22:13:20.123Z] [ERROR] [t] e\n");

    // An absent log level falls back to "info", and the library limits are still composed in,
    // which is why http_client is refused at Info.
    EXPECT_EQ(setup({}).log_level, "info");
    EXPECT_FALSE(enabled(Level::Debug, "project"));
    EXPECT_TRUE(enabled(Level::Info, "project"));
    EXPECT_FALSE(enabled(Level::Info, "http_client"));
}

// Empty is kept as given and does not fall back to "info". The composed directive then has library
// entries alone, so curl passes at Warn while studio_lib is refused even at Error.
TEST_F(LogSetupTest, EmptyLogLevelSilencesOurOwnTargets) {
    setup({.log_level = "", .no_color = "1"});
    error("studio_lib", "not shown");
    warn("curl", "shown");
    EXPECT_EQ(m_console.text(), "[2023-11-14T22:13:20.123Z] [WARN] [curl] shown\n");
}

TEST_F(LogSetupTest, InvalidDirectiveIsReportedAndSkipped) {
    setup({.log_level = "loud,debug", .no_color = "1"});
    EXPECT_EQ(m_notes.text(), "ignoring invalid log directive \"loud\"\n");
    EXPECT_TRUE(enabled(Level::Debug, "project"));
}

struct Passes {
    Level level;
    const char* target;
    bool enabled;
};

// The name becomes part of the generated test name, so it must be unique in the suite and hold
// only letters, digits and underscores.
struct OwnFilterCase {
    const char* name;
    const char* own_filter;
    std::vector<Passes> passes;
};

class LogSetupOwnFilter : public LogSetupTest,
                          public ::testing::WithParamInterface<OwnFilterCase> {};

// LOG_LEVEL is debug throughout, so the composed filter passes project at debug
// and holds curl at warn.
TEST_P(LogSetupOwnFilter, ReplacesTheComposedFilterOnlyWhenEveryEntryParses) {
    LogSetupOutcome outcome =
        setup({.log_level = "debug", .no_color = "1", .own_filter = GetParam().own_filter});
    EXPECT_EQ(outcome.log_level, "debug");
    for (const Passes& p : GetParam().passes) {
        EXPECT_EQ(enabled(p.level, p.target), p.enabled)
            << p.target << " at " << static_cast<int>(p.level);
    }
    // An own filter that is turned down leaves no note, unlike a bad entry in the log level, which
    // is reported.
    EXPECT_EQ(m_notes.text(), "");
}

// In the first case curl passes at Debug because the library limits went with the composed filter.
// In the second, "trace" is valid by itself but is discarded along with "loud", so project stays
// at debug and curl at warn.
INSTANTIATE_TEST_SUITE_P(SpdlogLevel, LogSetupOwnFilter,
                         ::testing::Values(OwnFilterCase{"valid_replaces_whole",
                                                         "error,llm=trace,curl=debug",
                                                         {{Level::Warn, "project", false},
                                                          {Level::Error, "project", true},
                                                          {Level::Trace, "llm::loader", true},
                                                          {Level::Debug, "curl", true}}},
                                           OwnFilterCase{"one_bad_entry_ignores_it_all",
                                                         "trace,loud",
                                                         {{Level::Trace, "project", false},
                                                          {Level::Debug, "project", true},
                                                          {Level::Info, "curl", false}}}),
                         [](const auto& p) { return p.param.name; });

// The optional keeps an absent variable apart from an empty one. Both leave colour on; a non-empty
// value such as "1" turns it off.
struct ColourCase {
    const char* name;
    std::optional<std::string> no_color;
    const char* line;
};

class LogSetupColour : public LogSetupTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(LogSetupColour, OnlyTheLevelIsColoured) {
    setup({.no_color = GetParam().no_color});
    info("project", "saved");
    EXPECT_EQ(m_console.text(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    NoColor, LogSetupColour,
    ::testing::Values(
        ColourCase{"absent", std::nullopt,
                   "[2023-11-14T22:13:20.123Z] [\033[32mINFO\033[m] [project] saved\n"},
        ColourCase{"empty", "",
                   "[2023-11-14T22:13:20.123Z] [\033[32mINFO\033[m] [project] saved\n"},
        ColourCase{"set", "1", "[2023-11-14T22:13:20.123Z] [INFO] [project] saved\n"}),
    [](const auto& p) { return p.param.name; });

// Two hours east of UTC, so the file name shows local time, not UTC.
class LocalZone {
public:
    // The member initialiser sets TZ before the body runs, so tzset() picks up the new value.
    // POSIX offsets count westward, hence the minus sign for a zone east of UTC.
    LocalZone() : m_tz("TZ", "TST-2") { tzset(); }
    ~LocalZone() { tzset(); }

private:
    testing::ScopedEnv m_tz;
};

// The local start time of START in LocalZone.
constexpr const char* START_FILE = "2023-11-15_00-13-20.log";

TEST_F(LogSetupTest, DevFilesOnePerTargetNamedByLocalStartTime) {
    // Must come before setup, which names the files from the local time at that moment: 22:13:20
    // UTC becomes 00:13:20 on the next day.
    LocalZone zone;
    // The dev variable counts by being present, so an empty value is enough to turn the files on.
    LogSetupOutcome outcome = setup({.log_level = "info", .no_color = "1", .tolvane_dev = ""});

    std::vector<fs::path> expected;
    std::string notes;
    // Paths and notes are gathered in the order of DEV_LOG_TARGETS, so the comparisons below check
    // that order as well as the content. Files must exist straight after setup, before anything is
    // logged.
    for (std::string_view target : DEV_LOG_TARGETS) {
        fs::path file = m_app_dir.path() / "logs" / target / START_FILE;
        expected.push_back(file);
        notes += "[" + target_display_name(target) + "] dev logger -> " + file.string() + "\n";
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    EXPECT_EQ(outcome.dev_files, expected);
    EXPECT_EQ(m_notes.text(), notes);

    write(Level::Info, "llm", "loaded", {{"size", 3u}, {"ratio", 0.26}, {"ok", true}});
    write(Level::Info, "studio_lib::local_llm", "module path, not the llm target");
    debug("llm", "below the filter");
    m_clock.advance(2500ms);
    warn("model_download", "slow");

    const fs::path logs = m_app_dir.path() / "logs";
    const std::string name = START_FILE;
    // File lines differ from console lines: the target appears under its display name and fields
    // are parted by " | ". The studio_lib::local_llm event is missing here, since ending in "llm"
    // does not make it part of that target.
    EXPECT_EQ(testing::read_file(logs / "llm" / name),
              "[2023-11-14T22:13:20.123Z] [INFO] [LLM] loaded | size=3 | ratio=0.3 | ok=true\n");
    EXPECT_EQ(testing::read_file(logs / "model_download" / name),
              "[2023-11-14T22:13:22.623Z] [WARN] [MODEL_DOWNLOAD] slow\n");
    EXPECT_EQ(testing::read_file(logs / "memory" / name), "");
    // The console still gets everything that passed the filter.
    EXPECT_EQ(m_console.text(),
              "[2023-11-14T22:13:20.123Z] [INFO] [llm] loaded size=3 ratio=0.3 ok=true\n"
              "[2023-11-14T22:13:20.123Z] [INFO] [studio_lib::local_llm] module path, not the "
              "llm target\n"
              "[2023-11-14T22:13:22.623Z] [WARN] [model_download] slow\n");
}

// The value "0" turns the files on too, and a debug event reaches its file because the log level
// lets it pass.
TEST_F(LogSetupTest, DevFileFollowsTheFilter) {
    LocalZone zone;
    setup({.log_level = "debug", .tolvane_dev = "0"});
    debug("llm", "token {}", 7);
    EXPECT_EQ(testing::read_file(m_app_dir.path() / "logs" / "llm" / START_FILE),
              "[2023-11-14T22:13:20.123Z] [DEBUG] [LLM] token 7\n");
}

// Without the variable, not even the logs folder is created.
TEST_F(LogSetupTest, NoDevFilesWithoutTolvaneDev) {
    EXPECT_TRUE(setup({.log_level = "info"}).dev_files.empty());
    EXPECT_FALSE(fs::exists(m_app_dir.path() / "logs"));
    EXPECT_EQ(m_notes.text(), "");
}

TEST_F(LogSetupTest, UnwritableDevFolderIsLeftOut) {
    // "logs/auth" is a regular file, so that one target gets no file, as root too.
    testing::write_file(m_app_dir.path() / "logs" / "auth", "in the way");
    // One target that can't be opened does not stop the others. The loop below checks that the
    // missing one is auth, which the count alone would not show.
    LogSetupOutcome outcome = setup({.tolvane_dev = "1"});
    EXPECT_EQ(outcome.dev_files.size(), DEV_LOG_TARGETS.size() - 1);
    for (const fs::path& file : outcome.dev_files) {
        EXPECT_NE(file.parent_path().filename(), "auth");
    }
}

// Lines written from many threads at once never interleave within a file.
TEST_F(LogSetupTest, ConcurrentLinesStayWhole) {
    // The log level is left absent, so the default lets these Info events pass. The clock is never
    // advanced, so all lines share one timestamp and can be checked against one fixed head.
    LogSetupOutcome outcome = setup({.no_color = "1", .tolvane_dev = ""});
    constexpr int THREADS = 8;
    constexpr int LINES = 200;
    const std::string payload(300, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([&payload, t] {
            for (int i = 0; i < LINES; ++i) write(Level::Info, "mcp", payload, {{"thread", t}});
        });
    }
    for (auto& writer : writers) writer.join();

    // Index 6 has to be the place of mcp in DEV_LOG_TARGETS; reordering that list makes the head
    // check fail on another file.
    std::string content = testing::read_file(outcome.dev_files[6]);
    const std::string head = "[2023-11-14T22:13:20.123Z] [INFO] [MCP] " + payload + " | thread=";
    size_t lines = 0;
    for (size_t start = 0; start < content.size(); ++lines) {
        size_t end = content.find('\n', start);
        // This has to stop the test, not merely record a failure: with no newline found, end + 1
        // would wrap to 0 and the loop would start over without end.
        ASSERT_NE(end, std::string::npos);
        std::string line = content.substr(start, end - start);
        ASSERT_TRUE(line.starts_with(head)) << line;
        // Exactly one character may follow the head, the thread number. This holds for numbers 0
        // to 7; more than ten threads would bring two-digit numbers and break the check.
        ASSERT_EQ(line.size(), head.size() + 1) << line;
        start = end + 1;
    }
    EXPECT_EQ(lines, static_cast<size_t>(THREADS * LINES));
}

// An empty NO_COLOR must arrive as an empty string and not as absent, because setup treats the two
// differently for other variables such as the log level.
TEST(LogEnvironment, ReadsTheProcessEnvironment) {
    testing::ScopedEnv level("LOG_LEVEL", "debug");
    testing::ScopedEnv no_color("NO_COLOR", "");
    testing::ScopedEnv dev("TOLVANE_DEV", "\xff\xfe");
    testing::ScopedEnv own("SPDLOG_LEVEL", "warn,llm=debug");
    LogEnvironment env = LogEnvironment::from_process();
    EXPECT_EQ(env.own_filter, "warn,llm=debug");
    EXPECT_EQ(env.log_level, "debug");
    EXPECT_EQ(env.no_color, "");
    EXPECT_EQ(env.tolvane_dev, std::nullopt);  // not valid UTF-8 counts as absent
}

}  // namespace
}  // namespace tolvane::log
