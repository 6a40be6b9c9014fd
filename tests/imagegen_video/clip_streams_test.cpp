// The stream probe's causes: a sidecar that cannot run says nothing about the
// file, so the run keeps the clip as asked; only a file ffmpeg read is refused.

#include "imagegen/clip_streams.hpp"

#include <gtest/gtest.h>

#include "imagegen/ffmpeg_sidecar.hpp"
#include "shared/png_image.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

TEST(ClipStreams, TellsAnUnrunSidecarFromAFileThatIsNoVideo) {
    testing::TempDir dir;
    const fs::path clip = dir.path() / "clip.mp4";
    testing::write_file(clip, standins::encode_png({32, 18, std::string(32 * 18 * 3, '\x7f')},
                                                   standins::PngCompression::Best));

    const auto unrun = probe_clip_streams(dir.path() / "tolvane-ffmpeg", clip);
    ASSERT_FALSE(unrun);
    EXPECT_EQ(unrun.error().cause, ClipProbeCause::Unread);
    EXPECT_EQ(unrun.error().text,
              "ffmpeg sidecar not found: " + (dir.path() / "tolvane-ffmpeg").string());

    const auto still = probe_clip_streams(ffmpeg_sidecar_path(), clip);
    ASSERT_FALSE(still);
    EXPECT_EQ(still.error().cause, ClipProbeCause::SingleFrame);
    EXPECT_EQ(still.error().text, "the clip's video stream is a single frame (png)");
}

}  // namespace
}  // namespace tolvane::imagegen
