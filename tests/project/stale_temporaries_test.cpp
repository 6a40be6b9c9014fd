/*
 * Plants files that look like leftovers of interrupted saves and checks which of them a sweep
 * removes. A file goes when its name has the form of a leading dot, ".tmp-" and twelve characters,
 * and its modification time is old enough by the clock in use. The direct sweeps are given the
 * fixture's ManualClock, and the files are dated relative to it. Opening a project sweeps too but
 * takes no clock, so that test dates its files by the system clock.
 */
#include "project/stale_temporaries.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "file_store_fixture.hpp"
#include "infra/atomic_write.hpp"
#include "project/projects.hpp"
#include "support/file_times.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every entry of the project folder, links and folders included, as relative paths.
std::set<std::string> entries_below(const fs::path& root) {
    std::set<std::string> names;
    // The iterator lists a linked folder without entering it. lexically_relative works on the path
    // text alone, so a link appears under its own name and not under that of its target.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(entry.path().lexically_relative(root).string());
    return names;
}

class StaleTemporaries : public files::FileStoreTest {
protected:
    // A file of the project last modified `age` before the clock's now.
    void plant(std::string_view relative, std::chrono::seconds age) {
        write(relative, "half a save");
        // Comes after the write, which would otherwise set the time to the present again.
        testing::set_modification_time(at(relative), m_clock.now() - age);
    }

    ManualClock m_clock;
};

// The five files to be removed cover ordinary, nested and hidden folders as well as .studio and
// its content folder. Each kept file fails one condition: one second too young, a suffix that is
// too short, no leading dot, an ordinary name, or being a link.
TEST_F(StaleTemporaries, TheSweepRemovesOldLeftoversInEveryFolderOfTheProject) {
    write("chapters/one.md", "text");
    plant("chapters/.one.md.tmp-a1b2c3d4e5f6", 1h);
    plant("deep/er/.two.md.tmp-000000000000", 10min);
    plant(".studio/content/.916c03b7d6f7081d.json.tmp-zzzzzzzzzzzz", 1h);
    plant(".studio/.project.json.tmp-a1b2c3d4e5f6", 1h);
    plant(".hidden/.notes.md.tmp-a1b2c3d4e5f6", 1h);
    // Kept: a save in progress, names that are not this writer's, a link.
    plant("chapters/.one.md.tmp-b1b2c3d4e5f6", STALE_TEMPORARY_AGE - 1s);
    plant("chapters/.one.md.tmp-short", 1h);
    plant("chapters/one.md.tmp-a1b2c3d4e5f6", 1h);
    plant("old-draft.md", 1h);
    // The target is resolved from the link's own folder, so this points at chapters/one.md, a file
    // that exists and whose text is checked at the end.
    fs::create_symlink("one.md", at("chapters/.link.md.tmp-a1b2c3d4e5f6"));
    testing::set_modification_time(at("chapters/.link.md.tmp-a1b2c3d4e5f6"), m_clock.now() - 1h);

    // The return value is the number of files removed, which here is the first five planted.
    EXPECT_EQ(sweep_stale_temporaries(id, m_clock), 5u);
    const auto left = entries_below(project());
    for (const char* gone :
         {"chapters/.one.md.tmp-a1b2c3d4e5f6", "deep/er/.two.md.tmp-000000000000",
          ".studio/content/.916c03b7d6f7081d.json.tmp-zzzzzzzzzzzz",
          ".studio/.project.json.tmp-a1b2c3d4e5f6", ".hidden/.notes.md.tmp-a1b2c3d4e5f6"}) {
        EXPECT_FALSE(left.contains(gone)) << gone;
    }
    // The project's own record and database are in the list because the sweep also works inside
    // .studio, right next to them.
    for (const char* kept :
         {"chapters/one.md", "chapters/.one.md.tmp-b1b2c3d4e5f6", "chapters/.one.md.tmp-short",
          "chapters/one.md.tmp-a1b2c3d4e5f6", "old-draft.md", "chapters/.link.md.tmp-a1b2c3d4e5f6",
          ".studio/project.json", ".studio/project.db"}) {
        EXPECT_TRUE(left.contains(kept)) << kept;
    }
    EXPECT_EQ(read("chapters/one.md"), "text");
}

// The file outside has a matching name and is an hour old, so it would be removed if the sweep
// followed the link into its folder.
TEST_F(StaleTemporaries, ALinkedFolderIsNotSweptThrough) {
    testing::TempDir outside;
    testing::write_file(outside / ".x.md.tmp-a1b2c3d4e5f6", "not the project's");
    testing::set_modification_time(outside / ".x.md.tmp-a1b2c3d4e5f6", m_clock.now() - 1h);
    fs::create_directory_symlink(outside.path(), at("linked"));
    EXPECT_EQ(sweep_stale_temporaries(id, m_clock), 0u);
    EXPECT_TRUE(fs::exists(outside / ".x.md.tmp-a1b2c3d4e5f6"));
}

// A sweep by id must first find a project there. "loose" is a plain folder below the projects
// directory and ".." would lead out of it; both answer 0 and leave the matching file alone.
TEST_F(StaleTemporaries, NothingIsSweptForAFolderThatIsNoProject) {
    testing::write_file(paths::projects_dir() / "loose/.a.md.tmp-a1b2c3d4e5f6", "x");
    testing::set_modification_time(paths::projects_dir() / "loose/.a.md.tmp-a1b2c3d4e5f6",
                                   m_clock.now() - 1h);
    EXPECT_EQ(sweep_stale_temporaries("loose", m_clock), 0u);
    EXPECT_EQ(sweep_stale_temporaries("..", m_clock), 0u);
    EXPECT_TRUE(fs::exists(paths::projects_dir() / "loose/.a.md.tmp-a1b2c3d4e5f6"));
}

// Opening a project is where a clean launch meets the leftovers of a crash.
TEST_F(StaleTemporaries, OpeningTheProjectSweepsIt) {
    // get_project_with_tree takes no clock, so ages set by the ManualClock would mean nothing to
    // it.
    const Clock::WallTime real_now = system_clock().now();
    write("a.md", "text");
    write(".a.md.tmp-a1b2c3d4e5f6", "crashed");
    testing::set_modification_time(at(".a.md.tmp-a1b2c3d4e5f6"), real_now - 1h);
    write(".a.md.tmp-b1b2c3d4e5f6", "in progress");
    // Dated as just written, this file stands for a save that is still running while the project
    // is opened, and it must survive.
    testing::set_modification_time(at(".a.md.tmp-b1b2c3d4e5f6"), real_now);

    auto opened = get_project_with_tree(id);
    ASSERT_TRUE(opened) << opened.error().display();
    EXPECT_FALSE(fs::exists(at(".a.md.tmp-a1b2c3d4e5f6")));
    EXPECT_TRUE(fs::exists(at(".a.md.tmp-b1b2c3d4e5f6")));
    EXPECT_EQ(read("a.md"), "text");
}

}  // namespace
}  // namespace tolvane::project
