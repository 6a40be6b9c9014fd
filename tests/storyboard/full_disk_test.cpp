// A full disk stops writes, not reads: the shots of a project whose disk has
// no byte left are read as before, a shot that is not there is still told
// apart from one that could not be read, and a refused write says that the
// disk is full.

#include <gtest/gtest.h>

#include <string>

#include "infra/clock.hpp"
#include "project/projects.hpp"
#include "storyboard/shot_store.hpp"
#include "support/app_result.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"

namespace tolvane::storyboard {
namespace {

using testing::error_of;
using testing::value_of;

TEST(FullDisk, ShotsAreReadAndOnlyWritesFail) {
    const auto disk = testing::SmallDisk::mount(4 << 20);
    if (!disk) GTEST_SKIP() << "this process may not mount a file system";
    testing::ScopedEnv data{"TOLVANE_DATA_DIR", disk->path().string()};
    ManualClock clock;
    auto project = project::create_project("Film", "user-1");
    ASSERT_TRUE(project) << project.error().message;
    const StoryboardShot shot = value_of(create_shot({.project_id = project->id,
                                                      .file_path = "ch1.md",
                                                      .start_paragraph_id = "p_a",
                                                      .end_paragraph_id = "p_z",
                                                      .beat_description = "Dawn"},
                                                     clock));
    disk->fill();

    EXPECT_EQ(value_of(load_shot(project->id, shot.id)).beat_description, "Dawn");
    EXPECT_EQ(value_of(list_shots(project->id, std::nullopt)).size(), 1u);
    EXPECT_EQ(error_of(load_shot(project->id, "x1")), "Database error: shot x1 not found");
    const auto refused = update_shot(
        {.project_id = project->id, .shot_id = shot.id, .beat_description = "Dusk"}, clock);
    ASSERT_FALSE(refused);
    // The page learns the cause from the answer's record, not from SQLite's words.
    EXPECT_EQ(display_rejection(refused.error()).record, Rejection::FULL_DISK_RECORD)
        << refused.error().display();
    EXPECT_EQ(value_of(load_shot(project->id, shot.id)).beat_description, "Dawn");
}

}  // namespace
}  // namespace tolvane::storyboard
