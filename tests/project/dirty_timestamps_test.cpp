/*
 * Exercises the throttled bumping of a project's updated_at. The first save of a project writes
 * the clock's time at once, later saves within BUMP_INTERVAL are held back, and flush_all bumps
 * the projects still in the map and empties it. Time moves only through the fixture's ManualClock,
 * so the stored stamp can be compared exactly with now(). Failed bumps are printed rather than
 * returned, which is why tests capture standard error. Two tests use real threads, for saves
 * against saves and for a bump against a rename.
 */
#include "project/dirty_timestamps.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "infra/paths.hpp"
#include "infra/time_format.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/two_at_once.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempDir;

class DirtyTimestampsTest : public ::testing::Test {
protected:
    // One second beyond the interval, so that a save after this step is certain to bump.
    static constexpr auto BUMP_INTERVAL_PASSED = DirtyTimestamps::BUMP_INTERVAL + 1s;

    std::string create() {
        auto project = create_project("Novel", "user-1", m_clock);
        EXPECT_TRUE(project) << project.error().message;
        return project ? project->id : std::string();
    }
    std::string updated_at(const std::string& id) {
        auto project = read_project_metadata(id);
        EXPECT_TRUE(project) << project.error().display();
        return project ? project->updated_at : std::string();
    }
    // Uses the same text format as the stored stamps, so tests can compare strings.
    std::string now() const { return rfc3339_utc(m_clock.now()); }
    // Runs the calls and returns what they printed to standard error.
    template <class F>
    static std::string stderr_of(F&& calls) {
        ::testing::internal::CaptureStderr();
        // The capture covers the whole process, so output of threads started and joined inside
        // calls() is included. GoogleTest allows one such capture at a time, so calls must not be
        // nested.
        calls();
        return ::testing::internal::GetCapturedStderr();
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // variable that holds its path, and the clock before the object that reads it.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ManualClock m_clock;
    DirtyTimestamps m_dirty{m_clock};
};

TEST_F(DirtyTimestampsTest, BumpsAtMostOncePerInterval) {
    const std::string id = create();
    m_clock.advance(1s);
    m_dirty.mark_dirty(id);
    const std::string first_bump = now();
    EXPECT_EQ(updated_at(id), first_bump);

    m_clock.advance(10s);
    m_dirty.mark_dirty(id);
    EXPECT_EQ(updated_at(id), first_bump);

    m_clock.advance(19s + 999ms);  // 29.999 s after the bump: still inside
    m_dirty.mark_dirty(id);
    EXPECT_EQ(updated_at(id), first_bump);

    m_clock.advance(1s + 1ms);  // 31 s after the first save
    // Only 1.001 s have passed since the previous save, but 31 s since the last bump. The save is
    // written, so held-back saves do not restart the interval.
    m_dirty.mark_dirty(id);
    EXPECT_EQ(updated_at(id), now());
}

TEST_F(DirtyTimestampsTest, ProjectsAreThrottledSeparately) {
    const std::string a = create();
    const std::string b = create();
    m_clock.advance(1s);
    m_dirty.mark_dirty(a);
    m_clock.advance(5s);
    // b's first save comes 5 s after a's bump; a throttle shared between projects would hold it
    // back.
    m_dirty.mark_dirty(b);
    EXPECT_EQ(updated_at(b), now());
}

TEST_F(DirtyTimestampsTest, FlushBumpsEveryMarkedProjectAndEmptiesTheMap) {
    const std::string a = create();
    const std::string b = create();
    const std::string untouched = create();
    const std::string created_at = now();
    m_clock.advance(1s);
    m_dirty.mark_dirty(a);
    m_dirty.mark_dirty(b);
    // Still inside the interval, and no save was held back since the bumps, yet the flush must
    // write the current time for both projects.
    m_clock.advance(3s);

    EXPECT_EQ(stderr_of([&] { m_dirty.flush_all(); }), "");
    EXPECT_EQ(updated_at(a), now());
    EXPECT_EQ(updated_at(b), now());
    EXPECT_EQ(updated_at(untouched), created_at);

    // Out of the map now: the next save bumps at once, however recent the flush.
    m_clock.advance(1s);
    m_dirty.mark_dirty(a);
    EXPECT_EQ(updated_at(a), now());
}

TEST_F(DirtyTimestampsTest, EmptyFlushDoesNothing) {
    const std::string id = create();
    const std::string before = updated_at(id);
    m_clock.advance(60s);
    EXPECT_EQ(stderr_of([&] { m_dirty.flush_all(); }), "");
    EXPECT_EQ(updated_at(id), before);
}

TEST_F(DirtyTimestampsTest, FailedBumpIsPrintedAndRetriedOnTheNextSave) {
    const auto line = [](const std::string& id) {
        return "[dirty_timestamps] Failed to flush " + id + ": Not found: Project '" + id +
               "' not found\n";
    };
    EXPECT_EQ(stderr_of([&] { m_dirty.mark_dirty("ghost"); }), line("ghost"));
    // Not recorded as bumped: the next save tries again at once.
    EXPECT_EQ(stderr_of([&] { m_dirty.mark_dirty("ghost"); }), line("ghost"));
    // A project whose only bumps failed has no entry in the map, so the flush has nothing to try
    // and prints nothing.
    EXPECT_EQ(stderr_of([&] { m_dirty.flush_all(); }), "");
    EXPECT_FALSE(fs::exists(paths::project_dir("ghost")));
}

TEST_F(DirtyTimestampsTest, ProjectDeletedAfterItsBumpFailsOneFlush) {
    const std::string id = create();
    // The successful bump puts the project in the map, and deleting the project does not take it
    // out.
    m_dirty.mark_dirty(id);
    ASSERT_TRUE(delete_project(id));

    EXPECT_EQ(stderr_of([&] { m_dirty.flush_all(); }), "[dirty_timestamps] Failed to flush " + id +
                                                           ": Not found: Project '" + id +
                                                           "' not found\n");
    // The first flush dropped the entry although its bump failed; otherwise the error would be
    // printed on each flush.
    EXPECT_EQ(stderr_of([&] { m_dirty.flush_all(); }), "");
    EXPECT_FALSE(fs::exists(paths::project_dir(id)));
}

// Saves come from several threads at once (commands, the bridge's workers).
TEST_F(DirtyTimestampsTest, ConcurrentSavesAllLand) {
    const std::vector<std::string> ids = {create(), create(), create()};
    m_clock.advance(1s);
    const std::string printed = stderr_of([&] {
        std::vector<std::thread> savers;
        for (int i = 0; i < 12; ++i) {
            // i is captured by value because the loop changes it while threads run. With 12 savers
            // and three projects, i % 3 gives each project four saves.
            savers.emplace_back([&, i] { m_dirty.mark_dirty(ids[i % ids.size()]); });
        }
        // Joining inside the captured call makes the output complete before it is read.
        for (auto& saver : savers) saver.join();
    });
    EXPECT_EQ(printed, "");
    for (const std::string& id : ids) EXPECT_EQ(updated_at(id), now());
}

// A document save's bump rewrites project.json from its own read; a rename
// landing in between must still be there afterwards.
TEST_F(DirtyTimestampsTest, RenamesRacingBumpsAllSurvive) {
    const std::string id = create();
    int lost = 0;
    // Whether the two writers overlap is up to the scheduler, so many rounds are run to give a
    // lost rename a chance to show.
    for (int round = 0; round < 100; ++round) {
        // Without this step the bump would be held back after the first round, and the rename
        // would have nothing to race against.
        m_clock.advance(BUMP_INTERVAL_PASSED);
        const std::string name = "Renamed " + std::to_string(round);
        testing::run_two_at_once([&](int writer) {
            if (writer == 0) {
                EXPECT_TRUE(update_project(id, name, m_clock));
            } else {
                m_dirty.mark_dirty(id);
            }
        });
        auto project = read_project_metadata(id);
        ASSERT_TRUE(project) << project.error().display();
        if (project->name != name) ++lost;
    }
    EXPECT_EQ(lost, 0) << "renames overwritten by a bump";
}

TEST_F(DirtyTimestampsTest, TouchSetsTheClockTime) {
    const std::string id = create();
    m_clock.advance(42s);
    ASSERT_TRUE(touch_project(id, m_clock));
    // Touching writes directly, without the interval that mark_dirty applies.
    EXPECT_EQ(updated_at(id), now());

    auto missing = touch_project("ghost", m_clock);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "Not found: Project 'ghost' not found");
    EXPECT_FALSE(fs::exists(paths::project_dir("ghost")));
}

}  // namespace
}  // namespace tolvane::project
