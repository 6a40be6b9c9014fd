// The start-up sweep marks the rows an ended process left generating, and
// only those.

#include "imagegen/interrupted_renders.hpp"

#include <gtest/gtest.h>

#include "imagegen_fixture.hpp"
#include "infra/time_format.hpp"

namespace tolvane::imagegen {
namespace {

using InterruptedRenders = ImagegenTest;
using std::chrono::system_clock;

TEST_F(InterruptedRenders, MarksOnlyRowsGeneratingSinceBeforeTheStart) {
    const auto started = system_clock::now();
    insert_still("g-old", "generating", "2024-01-01T00:00:00.5Z");
    insert_still("g-done", "rendered", "2024-01-01T00:00:00Z", "png");
    insert_still("g-this-run", "generating", rfc3339_utc(started + std::chrono::seconds(1)));
    exec(
        "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
        "created_at) SELECT 'v-old', id, project_id, 'generating', '2024-01-01T00:00:00Z' FROM "
        "storyboard_shots");

    sweep_all_interrupted_renders(started);
    EXPECT_EQ(scalar("SELECT status || ':' || error_message FROM storyboard_shot_generations "
                     "WHERE id = 'g-old'"),
              "error:" + std::string(INTERRUPTED_MESSAGE));
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_video_generations WHERE id = 'v-old'"),
              "error");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations WHERE id = 'g-done'"),
              "rendered");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_generations WHERE id = 'g-this-run'"),
              "generating");
    EXPECT_EQ(value_of(sweep_interrupted_renders(id, started)), 0);
}

}  // namespace
}  // namespace tolvane::imagegen
