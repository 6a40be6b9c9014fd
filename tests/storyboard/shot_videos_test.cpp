// The clip rows through real SQLite and files: list, delete and the shot's
// chosen clip.

#include "storyboard/shot_videos.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "infra/time_format.hpp"
#include "shot_media_fixture.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;

class ShotVideos : public ShotMediaTest {
protected:
    // Returns "" both for a shot without a chosen clip and for an unknown shot id, as scalar does.
    std::string chosen(const std::string& shot_id) const {
        return scalar("SELECT chosen_video_generation_id FROM storyboard_shots WHERE id = '" +
                      shot_id + "'");
    }
};

// The older clip is inserted first, so a listing in insertion order would fail. The order comes
// from created_at.
TEST_F(ShotVideos, ListsNewestFirstWithTheColumnDefaults) {
    EXPECT_TRUE(value_of(list_shot_video_generations(id, shot)).empty());
    insert_clip("v-old", "error", "2024-01-01T00:00:00Z");
    insert_clip("v-new", "generating", "2024-02-01T00:00:00Z");
    const auto rows = value_of(list_shot_video_generations(id, shot));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].id, "v-new");
    EXPECT_EQ(rows[1].id, "v-old");
    // insert_clip never sets the rate, the audio flag or the backend, so these values show what a
    // row gets when its writer leaves them out.
    EXPECT_EQ(rows[0].fps, 24);
    EXPECT_TRUE(rows[0].has_audio);
    EXPECT_EQ(rows[0].backend, "comfyui");
    EXPECT_EQ(rows[0].frames, 124);
    // This clip is still generating, so its path is NULL and must arrive as an empty optional, not
    // as an empty string.
    EXPECT_EQ(rows[0].video_path, std::nullopt);
    auto connection = db();
    EXPECT_EQ(value_of(load_video_generation(connection, id, "v-old")).status, "error");
    // The row is in the open database, but asking for it under another project's id finds nothing.
    EXPECT_EQ(error_of(load_video_generation(connection, other, "v-old")),
              "Database error: Query returned no rows");
    // One unreadable value fails the whole listing; the row is not skipped.
    exec("UPDATE storyboard_shot_video_generations SET fps = 'fast'");
    EXPECT_EQ(error_of(list_shot_video_generations(id, shot)),
              "Database error: invalid value in column `fps`: expected an integer, found text");
}

TEST_F(ShotVideos, DeleteClearsOnlyThePointerToItAndRemovesItsFiles) {
    insert_clip("v-chosen", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v-other", "rendered", "2024-01-02T00:00:00Z");
    // Puts a marker in updated_at that no clock would write. Its survival shows that dropping the
    // pointer does not count as an edit of the shot.
    exec(
        "UPDATE storyboard_shots SET chosen_video_generation_id = 'v-chosen', updated_at = "
        "'then'");
    ASSERT_TRUE(delete_shot_video_generation(id, "v-chosen"));
    EXPECT_EQ(chosen(shot), "");
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots"), "then");
    EXPECT_FALSE(fs::exists(clip_file("v-chosen", ".mp4")));
    EXPECT_FALSE(fs::exists(clip_file("v-chosen", ".poster.jpg")));
    EXPECT_TRUE(fs::exists(clip_file("v-other", ".mp4")));
    // No poster, unknown ids and a second delete all succeed.
    fs::remove(clip_file("v-other", ".poster.jpg"));
    // Only v-other is left by now, so the missing WHERE does no harm. The row then has neither a
    // poster file nor a poster path.
    exec("UPDATE storyboard_shot_video_generations SET poster_path = NULL");
    EXPECT_TRUE(delete_shot_video_generation(id, "v-other"));
    // The row went with the call before, so deleting is repeatable: a clip that is already gone
    // counts as success.
    EXPECT_TRUE(delete_shot_video_generation(id, "v-other"));
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_video_generations"), "0");
}

TEST_F(ShotVideos, ChoosingSetsThePointerAndTheTimeAndClearingUndoesIt) {
    insert_clip("v1", "rendered", "2024-01-01T00:00:00Z");
    // The base fixture has no clock and made the shot without one. Passing this clock lets the
    // stored time be compared exactly with rfc3339_utc(clock.now()).
    ManualClock clock;
    ASSERT_TRUE(set_shot_chosen_video_generation(id, shot, std::string("v1"), clock));
    EXPECT_EQ(chosen(shot), "v1");
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots"), rfc3339_utc(clock.now()));
    ASSERT_TRUE(set_shot_chosen_video_generation(id, shot, std::nullopt, clock));
    EXPECT_EQ(chosen(shot), "");
}

// One refused choice. The name becomes part of the test's name, where GoogleTest allows only
// letters, digits and underscores; an empty clip asks for the choice to be cleared.
struct ChooseRefusal {
    const char* name;
    const char* shot;  // "mine", "second" or an unknown id
    std::optional<std::string> clip;
    const char* expected;
};

// ShotVideos already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShotVideoChooseRefusal : public ShotVideos,
                               public ::testing::WithParamInterface<ChooseRefusal> {};

TEST_P(ShotVideoChooseRefusal, AnswersWithTheDisplayText) {
    const std::string second = new_shot(id);
    // All three clips belong to the first shot. Choosing this one for the second shot can
    // therefore fail only on ownership, since it has finished rendering.
    insert_clip("v-rendered", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v-generating", "generating", "2024-01-01T00:00:00Z");
    insert_clip("v-error", "error", "2024-01-01T00:00:00Z");
    const std::string_view which = GetParam().shot;
    // Turns the case's word into a real id, which exists only once the test runs; any other word
    // is used as the id itself. data() ends in a null here because the view was made from a whole
    // C string.
    const std::string shot_id = which == "mine" ? shot : which == "second" ? second : which.data();
    EXPECT_EQ(error_of(set_shot_chosen_video_generation(id, shot_id, GetParam().clip)),
              GetParam().expected);
    // After a refusal the first shot still has no chosen clip.
    EXPECT_EQ(chosen(shot), "");
}

// An unknown clip and another shot's clip get the same answer, as do a clip in progress and a
// failed one. The last case passes no clip, so there is nothing to check but the shot, and the
// answer is the missing shot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotVideoChooseRefusal,
    ::testing::Values(ChooseRefusal{"clip_of_another_shot", "second", "v-rendered",
                                    "Invalid input: that clip does not belong to this shot"},
                      ChooseRefusal{"unknown_clip", "mine", "v-none",
                                    "Invalid input: that clip does not belong to this shot"},
                      ChooseRefusal{"generating_clip", "mine", "v-generating",
                                    "Invalid input: that clip has not finished rendering"},
                      ChooseRefusal{"failed_clip", "mine", "v-error",
                                    "Invalid input: that clip has not finished rendering"},
                      ChooseRefusal{"clearing_an_unknown_shot", "s-none", std::nullopt,
                                    "Database error: shot s-none not found"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::storyboard
