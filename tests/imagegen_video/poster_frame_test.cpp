// The poster's ffmpeg run with the real sidecar beside this test program:
// a picture becomes a JPEG, and each failure says what went wrong.

#include "imagegen/poster_frame.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imagegen/ffmpeg_sidecar.hpp"
#include "shared/png_image.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

class PosterFrame : public ::testing::Test {
protected:
    // Builds a path inside the temporary directory and creates nothing.
    fs::path file(std::string_view name) const { return m_dir.path() / name; }

    testing::TempDir m_dir;
};

TEST_F(PosterFrame, WritesTheFirstFrameAsAJpeg) {
    // A PNG under an .mp4 name is enough: ffmpeg recognises it by content, and its one picture is
    // the first frame.
    testing::write_file(file("clip.mp4"),
                        standins::encode_png({32, 18, std::string(32 * 18 * 3, '\x7f')},
                                             standins::PngCompression::Best));
    ASSERT_EQ(extract_poster_frame(ffmpeg_sidecar_path(), file("clip.mp4"), file("p.jpg")),
              TextResult<void>{});
    ASSERT_TRUE(fs::exists(file("p.jpg")));
    std::string head(3, '\0');
    std::ifstream(file("p.jpg"), std::ios::binary).read(head.data(), 3);
    // A JPEG starts with the bytes FF D8, followed by the FF of the next marker.
    EXPECT_EQ(head, "\xFF\xD8\xFF");
}

TEST_F(PosterFrame, SaysWhyThereIsNoPoster) {
    // Neither the sidecar nor clip.mp4 exists yet, and the message names the sidecar, so that is
    // the problem reported first.
    const auto missing =
        extract_poster_frame(m_dir.path() / "tolvane-ffmpeg", file("clip.mp4"), file("p.jpg"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "ffmpeg sidecar not found: " + (m_dir.path() / "tolvane-ffmpeg").string());

    // Now the sidecar runs but cannot read its input, so the error must come from ffmpeg's exit.
    testing::write_file(file("clip.mp4"), "not a clip");
    const auto refused =
        extract_poster_frame(ffmpeg_sidecar_path(), file("clip.mp4"), file("p.jpg"));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("ffmpeg exited with status ")) << refused.error();
    // The file's name has to appear, so the text says more than the bare exit status.
    EXPECT_NE(refused.error().find("clip.mp4"), std::string::npos) << refused.error();
    EXPECT_FALSE(fs::exists(file("p.jpg")));
}

}  // namespace
}  // namespace tolvane::imagegen
