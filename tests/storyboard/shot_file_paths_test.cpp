// The project paths a listed still or clip carries for the interface: its
// file and its thumbnail or poster, from the names the row stores, or the
// names a run stores under where the row has none.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "shot_media_fixture.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_videos.hpp"

namespace tolvane::storyboard {
namespace {

enum class Media { Still, Clip };

struct FilePathsCase {
    const char* name;
    Media media;
    // image_path of a still; video_path and poster_path of a clip.
    std::optional<std::string> stored_file;
    std::optional<std::string> stored_poster;
    // Inside the shot's folder: the file, then the thumbnail or the poster.
    std::string file;
    std::string companion;
};

void PrintTo(const FilePathsCase& c, std::ostream* out) {
    *out << c.name;
}

std::string case_name(const ::testing::TestParamInfo<FilePathsCase>& param) {
    return param.param.name;
}

class ShotFilePaths : public ShotMediaTest, public ::testing::WithParamInterface<FilePathsCase> {
protected:
    // The row "m1" of the shot, listed, as its two paths.
    std::pair<std::string, std::string> listed_paths(const FilePathsCase& c) const {
        auto connection = db();
        if (c.media == Media::Still) {
            auto done = connection.execute(
                "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
                "image_path, created_at, backend) VALUES ('m1', ?1, ?2, 'rendered', ?3, 't', "
                "'comfyui')",
                shot, id, c.stored_file);
            EXPECT_TRUE(done) << done.error().message;
            const auto rows = value_of(load_shot_generations(id, shot));
            if (rows.size() != 1) return {};
            return {rows[0].file_path, rows[0].thumb_path};
        }
        auto done = connection.execute(
            "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
            "video_path, poster_path, created_at) VALUES ('m1', ?1, ?2, 'rendered', ?3, ?4, 't')",
            shot, id, c.stored_file, c.stored_poster);
        EXPECT_TRUE(done) << done.error().message;
        const auto rows = value_of(list_shot_video_generations(id, shot));
        if (rows.size() != 1) return {};
        return {rows[0].video_file_path, rows[0].poster_file_path};
    }
};

TEST_P(ShotFilePaths, ListingCarriesTheProjectPathsOfTheFiles) {
    const FilePathsCase& c = GetParam();
    const std::string folder = ".studio/storyboard/shots/" + shot + "/";
    EXPECT_EQ(listed_paths(c), std::pair(folder + c.file, folder + c.companion));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShotFilePaths,
    ::testing::Values(FilePathsCase{"StillWithItsImagePath", Media::Still, "take-2.png",
                                    std::nullopt, "take-2.png", "take-2.thumb.jpg"},
                      FilePathsCase{"StillWithoutAnImagePath", Media::Still, std::nullopt,
                                    std::nullopt, "m1.png", "m1.thumb.jpg"},
                      FilePathsCase{"StillWithAnEmptyImagePath", Media::Still, "", std::nullopt,
                                    "m1.png", "m1.thumb.jpg"},
                      FilePathsCase{"ClipWithVideoAndPosterPaths", Media::Clip, "take-2.mp4",
                                    "take-2.poster.jpg", "take-2.mp4", "take-2.poster.jpg"},
                      FilePathsCase{"ClipWithoutVideoOrPosterPath", Media::Clip, std::nullopt,
                                    std::nullopt, "m1.mp4", "m1.poster.jpg"},
                      FilePathsCase{"ClipWhosePosterWasNotExtracted", Media::Clip, "m1.mp4",
                                    std::nullopt, "m1.mp4", "m1.poster.jpg"}),
    case_name);

}  // namespace
}  // namespace tolvane::storyboard
