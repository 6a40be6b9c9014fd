// The start-up sweep marks the rows an ended process left generating, and
// only those.

#include "storyboard/interrupted_renders.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "infra/time_format.hpp"
#include "shot_media_fixture.hpp"

namespace tolvane::storyboard {
namespace {

using InterruptedRenders = ShotMediaTest;
using std::chrono::system_clock;

// Sets up a project with stills and one clip in different states, sweeps it with a fixed start
// time, and reads the rows back with plain SQL. That time is the dividing line: a generating row
// created before it turns to error, while one created after it keeps its state. The sweep covers
// stills and clips in one call, and repeating it changes nothing more.
TEST_F(InterruptedRenders, MarksOnlyRowsGeneratingSinceBeforeTheStart) {
    const auto started = system_clock::now();
    insert_still("g-old", "generating", "2024-01-01T00:00:00.5Z");
    insert_still("g-done", "rendered", "2024-01-01T00:00:00Z", "png");
    insert_still("g-this-run", "generating", rfc3339_utc(started + std::chrono::seconds(1)));
    // Yields one clip per shot, so the count of 2 below relies on the fixture having a single
    // shot.
    exec(
        "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
        "created_at) SELECT 'v-old', id, project_id, 'generating', '2024-01-01T00:00:00Z' FROM "
        "storyboard_shots");

    // One still (g-old) plus one clip (v-old).
    EXPECT_EQ(value_of(sweep_interrupted_renders(id, started)).rows, 2);
    EXPECT_EQ(scalar("SELECT status || ':' || error_message FROM storyboard_shot_generations "
                     "WHERE id = 'g-old'"),
              "error:" + std::string(INTERRUPTED_MESSAGE));
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_video_generations WHERE id = 'v-old'"),
              "error");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations WHERE id = 'g-done'"),
              "rendered");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations WHERE id = 'g-this-run'"),
              "generating");
    EXPECT_EQ(value_of(sweep_interrupted_renders(id, started)).rows, 0);
}

}  // namespace
}  // namespace tolvane::storyboard
