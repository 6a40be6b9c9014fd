// The start-up sweep of an ended process's export leftovers: the work folders
// nobody holds and the part files their notes name go; a running export's
// folder, the user's files and names that only look alike stay.

#include "export/export_leftovers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "infra/uuid.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_ {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

TEST(ExportLeftovers, RemovesWhatEndedRunsLeftAndNothingElse) {
    const testing::TempDir root;
    const fs::path tmp = root / "tmp";
    const fs::path films = root / "films";
    const std::string video_run = uuid_v4();
    const std::string audio_run = uuid_v4();
    const std::string staged = uuid_v4();
    const std::string noted_elsewhere = uuid_v4();
    const fs::path video_folder = tmp / ("tolvane-video-export-" + video_run);
    const fs::path audio_folder = tmp / ("tolvane-audio-export-" + audio_run);
    const fs::path odd_folder = tmp / ("tolvane-audio-export-" + noted_elsewhere);
    const fs::path video_part = films / ("anim.mp4." + video_run + ".part.mp4");
    const fs::path audio_part = films / (".book.m4b.part-" + staged);

    // An animatic run killed while its encoder finished the part file.
    write_file(video_folder / "frames.txt", "file '/x.png'\n");
    write_file(video_folder / "part-file", video_part.string());
    write_file(video_part, "a whole mp4");
    // An audiobook run killed with its hidden part file.
    write_file(audio_folder / "concat.wav", "RIFF");
    write_file(audio_folder / "part-file", audio_part.string());
    write_file(audio_part, "half an m4b");
    // A note naming the user's own film is not followed.
    write_file(odd_folder / "part-file", (films / "anim.mp4").string());
    write_file(films / "anim.mp4", "the user's film");
    write_file(films / ("other.mp4." + video_run + ".part.mp4"), "named by no note");
    write_file(tmp / "tolvane-video-export-notes" / "keep.txt", "");
    write_file(tmp / ("tolvane-video-export-" + video_run + ".txt"), "");

    // A running export holds its folder.
    const testing::ScopedEnv tmpdir("TMPDIR", tmp.string());
    auto running = WorkFolder::create(ExportKind::Video);
    ASSERT_TRUE(running.has_value()) << running.error().display();
    const fs::path live_part = films / ("live.mp4." + running->run_token() + ".part.mp4");
    ASSERT_TRUE(note_part_file(running->path(), live_part).has_value());
    write_file(live_part, "being written");

    const SweptLeftovers swept = sweep_export_leftovers(tmp);
    EXPECT_EQ(swept.work_folders, 3U);
    EXPECT_EQ(swept.part_files, 2U);

    struct Expectation {
        fs::path path;
        bool kept;
    };
    const std::vector<Expectation> expected = {
        {video_folder, false},
        {video_part, false},
        {audio_folder, false},
        {audio_part, false},
        {odd_folder, false},
        {films / "anim.mp4", true},
        {films / ("other.mp4." + video_run + ".part.mp4"), true},
        {tmp / "tolvane-video-export-notes" / "keep.txt", true},
        {tmp / ("tolvane-video-export-" + video_run + ".txt"), true},
        {running->path(), true},
        {live_part, true},
    };
    for (const Expectation& each : expected) {
        EXPECT_EQ(fs::exists(each.path), each.kept) << each.path;
    }
}

}  // namespace
}  // namespace tolvane::export_
