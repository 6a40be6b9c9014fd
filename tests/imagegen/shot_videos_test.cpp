// The clip rows through real SQLite and files: list, data URL, delete and the
// shot's chosen clip, and the clip length's frame grid.

#include "imagegen/shot_videos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "imagegen/video_frames.hpp"
#include "imagegen_fixture.hpp"
#include "infra/crypto/base64.hpp"
#include "infra/time_format.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

// Writes clip rows with plain SQL rather than through the code under test, so a test can put a
// clip in any state and date it as it likes.
class ShotVideos : public ImagegenTest {
protected:
    // A clip of the shot; "rendered" ones get their clip and poster files.
    void insert_clip(std::string_view clip_id, std::string_view status, std::string_view created_at,
                     std::string_view shot_id = {}) const {
        // Without a shot id the clip goes to the fixture's own shot.
        const std::string owner = shot_id.empty() ? shot : std::string(shot_id);
        const bool rendered = status == "rendered";
        auto connection = db();
        // The statement leaves out fps, has_audio and backend on purpose of the list test, which
        // reads the column defaults back. The length fits the frames: 124 / 24 is about 5.1666
        // seconds.
        auto done = connection.execute(
            "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
            "video_path, poster_path, frames, duration_secs, created_at) VALUES (?1, ?2, ?3, ?4, "
            "?5, ?6, 124, 5.1666, ?7)",
            clip_id, owner, id, status,
            rendered ? std::optional(std::string(clip_id) + ".mp4") : std::nullopt,
            rendered ? std::optional(std::string(clip_id) + ".poster.jpg") : std::nullopt,
            created_at);
        // A failed assertion returns from this helper only; the calling test carries on and is
        // still marked as failed.
        ASSERT_TRUE(done) << done.error().message;
        // Clips in other states keep NULL paths and get no files.
        if (!rendered) return;
        // The shot's folder has to exist before the two files can be written into it.
        fs::create_directories(storyboard::shot_image_path(id, owner));
        testing::write_file(clip_file(clip_id, ".mp4", owner), "mp4 bytes");
        testing::write_file(clip_file(clip_id, ".poster.jpg", owner), "jpeg");
    }
    // The suffix includes its dot, as in ".mp4" or ".poster.jpg", which matches the names stored
    // in the row.
    fs::path clip_file(std::string_view clip_id, std::string_view suffix,
                       std::string_view shot_id = {}) const {
        return storyboard::shot_image_path(id, shot_id.empty() ? shot : shot_id) /
               (std::string(clip_id) + std::string(suffix));
    }
    // The tests read an empty string as "no clip chosen".
    std::string chosen(const std::string& shot_id) const {
        return scalar("SELECT chosen_video_generation_id FROM storyboard_shots WHERE id = '" +
                      shot_id + "'");
    }
};

// The older clip is inserted first, so plain insertion order would put it on top and fail the
// test.
TEST_F(ShotVideos, ListsNewestFirstWithTheColumnDefaults) {
    EXPECT_TRUE(value_of(list_shot_video_generations(id, shot)).empty());
    insert_clip("v-old", "error", "2024-01-01T00:00:00Z");
    insert_clip("v-new", "generating", "2024-02-01T00:00:00Z");
    const auto rows = value_of(list_shot_video_generations(id, shot));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].id, "v-new");
    EXPECT_EQ(rows[1].id, "v-old");
    EXPECT_EQ(rows[0].fps, 24);
    EXPECT_TRUE(rows[0].has_audio);
    EXPECT_EQ(rows[0].backend, "comfyui");
    EXPECT_EQ(rows[0].frames, 124);
    EXPECT_EQ(rows[0].video_path, std::nullopt);
    auto connection = db();
    EXPECT_EQ(value_of(load_video_generation(connection, id, "v-old")).status, "error");
    // The clip exists, but asking for it through another project gives the same answer as an
    // unknown id.
    EXPECT_EQ(error_of(load_video_generation(connection, other, "v-old")),
              "Database error: Query returned no rows");
    // SQLite keeps text that is not a number as text even in an integer column. The reader has to
    // notice the type itself, and one bad value fails the whole list.
    exec("UPDATE storyboard_shot_video_generations SET fps = 'fast'");
    EXPECT_EQ(error_of(list_shot_video_generations(id, shot)),
              "Database error: invalid value in column `fps`: expected an integer, found text");
}

TEST_F(ShotVideos, ReadGivesTheClipAsAnMp4DataUrlOnlyOnceRendered) {
    insert_clip("v1", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v2", "generating", "2024-01-02T00:00:00Z");
    EXPECT_EQ(value_of(read_shot_video_generation(id, "v1")),
              "data:video/mp4;base64," + crypto::base64_encode("mp4 bytes"));
    // The row is there but not rendered, and the lookup treats it as missing instead of trying to
    // open a file.
    EXPECT_EQ(error_of(read_shot_video_generation(id, "v2")),
              "Database error: Query returned no rows");
    // Now the row still says rendered while its file is gone, so the lookup succeeds and the read
    // fails. Only the 11 characters of "I/O error: " are compared, as the rest depends on the
    // system.
    fs::remove(clip_file("v1", ".mp4"));
    EXPECT_EQ(error_of(read_shot_video_generation(id, "v1")).substr(0, 11), "I/O error: ");
}

TEST_F(ShotVideos, DeleteClearsOnlyThePointerToItAndRemovesItsFiles) {
    insert_clip("v-chosen", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v-other", "rendered", "2024-01-02T00:00:00Z");
    // The update has no WHERE clause because the project holds a single shot. The text 'then' is a
    // marker that any later write of the time would replace.
    exec(
        "UPDATE storyboard_shots SET chosen_video_generation_id = 'v-chosen', updated_at = "
        "'then'");
    ASSERT_TRUE(delete_shot_video_generation(id, "v-chosen"));
    EXPECT_EQ(chosen(shot), "");
    // Clearing the pointer as part of a delete leaves the shot's own time alone, unlike choosing a
    // clip.
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots"), "then");
    EXPECT_FALSE(fs::exists(clip_file("v-chosen", ".mp4")));
    EXPECT_FALSE(fs::exists(clip_file("v-chosen", ".poster.jpg")));
    EXPECT_TRUE(fs::exists(clip_file("v-other", ".mp4")));
    // No poster, unknown ids and a second delete all succeed.
    fs::remove(clip_file("v-other", ".poster.jpg"));
    // Only v-other is left, so this gives the delete a row that names no poster at all.
    exec("UPDATE storyboard_shot_video_generations SET poster_path = NULL");
    EXPECT_TRUE(delete_shot_video_generation(id, "v-other"));
    // The row went with the call before, so this one finds nothing to delete and must still
    // succeed.
    EXPECT_TRUE(delete_shot_video_generation(id, "v-other"));
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_video_generations"), "0");
}

TEST_F(ShotVideos, ChoosingSetsThePointerAndTheTimeAndClearingUndoesIt) {
    insert_clip("v1", "rendered", "2024-01-01T00:00:00Z");
    // A clock under the test's control makes the stored time predictable, so it can be compared
    // exactly.
    ManualClock clock;
    ASSERT_TRUE(set_shot_chosen_video_generation(id, shot, std::string("v1"), clock));
    EXPECT_EQ(chosen(shot), "v1");
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots"), rfc3339_utc(clock.now()));
    // An empty clip id means clear the choice.
    ASSERT_TRUE(set_shot_chosen_video_generation(id, shot, std::nullopt, clock));
    EXPECT_EQ(chosen(shot), "");
}

// The shot is given by a word, since the real ids are made while the test runs. An empty clip asks
// to clear the choice.
struct ChooseRefusal {
    const char* name;
    const char* shot;  // "mine", "second" or an unknown id
    std::optional<std::string> clip;
    const char* expected;
};

class ShotVideoChooseRefusal : public ShotVideos,
                               public ::testing::WithParamInterface<ChooseRefusal> {};

TEST_P(ShotVideoChooseRefusal, AnswersWithTheDisplayText) {
    const std::string second = new_shot(id);
    insert_clip("v-rendered", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v-generating", "generating", "2024-01-01T00:00:00Z");
    insert_clip("v-error", "error", "2024-01-01T00:00:00Z");
    const std::string_view which = GetParam().shot;
    // Words other than "mine" and "second" are used directly as the id, which is how s-none stays
    // unknown.
    const std::string shot_id = which == "mine" ? shot : which == "second" ? second : which.data();
    EXPECT_EQ(error_of(set_shot_chosen_video_generation(id, shot_id, GetParam().clip)),
              GetParam().expected);
    // A refused choice must leave the pointer as it was, here unset.
    EXPECT_EQ(chosen(shot), "");
}

// All three clips belong to the fixture's shot, so v-rendered is refused for the second shot
// though it is finished. An unknown clip gets the same answer as a foreign one. Clearing has no
// clip to check, so the missing shot itself is reported.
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

struct LengthCase {
    const char* name;
    std::optional<double> seconds;
    std::int32_t frames;
};

class VideoLengthGrid : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VideoLengthGrid, SnapsUpOntoTheFrameGrid) {
    const VideoLength length = video_length(GetParam().seconds);
    EXPECT_EQ(length.frames, GetParam().frames);
    // The duration is worked out from the snapped frames, not the request: one second becomes 39
    // frames and so 1.625 seconds.
    EXPECT_DOUBLE_EQ(length.duration_secs, GetParam().frames / 24.0);
}

// The lengths lie on 5, 22, 39 and so on in steps of 17, up to 362. One second is 24 frames, past
// 22, so it takes 39; 3.3 seconds is 79.2 frames, past 73, so it takes 90. Absent and NaN give the
// default of 124, but infinity counts as a long request and gets the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoLengthGrid,
    ::testing::Values(LengthCase{"absent", std::nullopt, 124},
                      LengthCase{"nan", std::numeric_limits<double>::quiet_NaN(), 124},
                      LengthCase{"below_the_floor", 0.1, 5}, LengthCase{"zero", 0.0, 5},
                      LengthCase{"negative", -3.0, 5}, LengthCase{"one_second", 1.0, 39},
                      LengthCase{"two_seconds", 2.0, 56}, LengthCase{"three_point_three", 3.3, 90},
                      LengthCase{"fifteen", 15.0, 362}, LengthCase{"thousand", 1000.0, 362},
                      LengthCase{"infinite", std::numeric_limits<double>::infinity(), 362}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::imagegen
