// Thumbnails through libvips on real image files, and the backfill over a
// project's shot folders.

#include "imagegen/generation_thumbnail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "figcount_detector/decode_rgb.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Gives the encoded file as the byte vector that write_generation_thumbnail takes. The text is
// held in a named local because both iterators must come from the same string.
std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    const std::string text = testing::read_file(file);
    return {text.begin(), text.end()};
}

// A still of width x height in three bands along its long side: a red
// eighth, a green three quarters, a blue eighth, so a centred square of the
// short side (up to 4:3 images) is all green.
fs::path write_still(const fs::path& still, int width, int height) {
    // A square image counts as wide, so its bands run left to right.
    const bool wide = width >= height;
    // Size of a band that takes the given eighths of the long side and the whole short side. It
    // multiplies before the integer division: for 4000 x 1000 the bands are 500x1000, 3000x1000
    // and 500x1000.
    auto size = [&](int part) {
        return wide ? std::to_string(width * part / 8) + "x" + std::to_string(height)
                    : std::to_string(width) + "x" + std::to_string(height * part / 8);
    };
    // In ImageMagick +append joins images left to right and -append top to bottom, so the bands
    // follow the long side.
    testing::write_image(still, {"-size", size(1), "xc:#ff0000", "-size", size(6), "xc:#00ff00",
                                 "-size", size(1), "xc:#0000ff", wide ? "+append" : "-append"});
    return still;
}

struct ThumbnailCase {
    const char* name;
    int width;
    int height;
    // Expected edge of the square thumbnail: the short side, but at most 384. So 4000 x 1000 gives
    // 384, while 200 x 300 gives 200 and 8 x 4 gives 4, since small stills are not enlarged.
    std::uint32_t side;

    // GoogleTest finds this through argument-dependent lookup; without it a failing case would be
    // shown as the raw bytes of the struct.
    friend void PrintTo(const ThumbnailCase& c, std::ostream* out) { *out << c.name; }
};

class Thumbnail : public ::testing::TestWithParam<ThumbnailCase> {};

TEST_P(Thumbnail, IsTheCentreSquareAsAJpeg) {
    const TempDir dir;
    const fs::path still = write_still(dir / "g1.png", GetParam().width, GetParam().height);
    // Fatal on failure, because the checks below read the file this call writes. Its name comes
    // from the still's path: g1.png leads to g1.thumb.jpg.
    ASSERT_TRUE(write_generation_thumbnail(bytes_of(still), still));
    const fs::path thumb = dir / "g1.thumb.jpg";
    const std::string jpeg = testing::read_file(thumb);
    ASSERT_GE(jpeg.size(), 4U);
    // A JPEG opens with the start-of-image marker FF D8, and the next FF begins the marker that
    // follows.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    // Baseline: a start-of-frame 0, never the progressive marker.
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
    // Compressed scan data cannot contain this pair by chance, since JPEG puts a zero after an FF
    // data byte.
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
    const auto decoded = figcount::decode_rgb(thumb);
    ASSERT_TRUE(decoded) << decoded.error().text();
    EXPECT_EQ(decoded->width, GetParam().side);
    EXPECT_EQ(decoded->height, GetParam().side);
    // The first and last pixels are green: the crop is centred.
    const auto& px = decoded->pixels;
    // Pixels are three packed bytes, so size() - 3 is the red byte of the last one. JPEG is lossy,
    // hence limits instead of exact colours. For 4000 x 1000 the centred crop covers columns 1500
    // to 2500, inside the green 500 to 3500; a crop from the left edge would start on red.
    for (const std::size_t at : {std::size_t{0}, px.size() - 3}) {
        EXPECT_LT(px[at], 40) << at;
        EXPECT_GT(px[at + 1], 200) << at;
        EXPECT_LT(px[at + 2], 40) << at;
    }
    // The still and its thumbnail, with no temporary file left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, Thumbnail,
                         ::testing::Values(ThumbnailCase{"wide_is_capped", 4000, 1000, 384},
                                           ThumbnailCase{"small_keeps_its_short_side", 200, 300,
                                                         200},
                                           ThumbnailCase{"tiny", 8, 4, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ThumbnailRefusal, BytesThatAreNoImageLeaveNoFileBehind) {
    const TempDir dir;
    const std::string words = "just words";
    const std::vector<std::uint8_t> bytes(words.begin(), words.end());
    const auto written = write_generation_thumbnail(bytes, dir / "g1.png");
    ASSERT_FALSE(written);
    const std::string text = written.error().display();
    // The whole message is compared, including the reason libvips gives, so a change in the
    // library's wording shows up here too.
    EXPECT_EQ(text,
              "Invalid input: could not decode the render (VipsForeignLoad: buffer is not in "
              "a known format)");
    // g1.png was only passed as a name and never created, so a single entry here would come from
    // the failed call.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ThumbnailRefusal, AFailedWriteKeepsTheOldThumbnail) {
    const TempDir dir;
    const fs::path still = write_still(dir / "g1.png", 64, 32);
    // The thumbnail's name is taken by a folder: the write cannot replace it.
    fs::create_directories(dir / "g1.thumb.jpg" / "keep");
    // The folder holds "keep", and a folder with content cannot be replaced by a file. The still
    // itself is valid, so the failure comes from the writing and not from the decoding.
    EXPECT_FALSE(write_generation_thumbnail(bytes_of(still), still));
    EXPECT_TRUE(fs::exists(dir / "g1.thumb.jpg" / "keep"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(Backfill, WritesOnlyTheMissingThumbnailsOfStills) {
    const TempDir dir;
    // A project without a shots folder counts as nothing to do, not as an error.
    EXPECT_EQ(backfill_generation_thumbnails(dir / "no-shots-folder"), 0U);
    const fs::path shots = dir / "shots";
    fs::create_directories(shots / "shot-a");
    fs::create_directories(shots / "shot-b");
    write_still(shots / "shot-a" / "g1.png", 64, 32);
    write_still(shots / "shot-b" / "g2.png", 64, 32);
    write_still(shots / "shot-b" / "g3.png", 64, 32);
    // Not a JPEG on purpose: if the backfill rewrote this thumbnail, the text compared below would
    // be gone.
    testing::write_file(shots / "shot-b" / "g3.thumb.jpg", "kept as it is");
    testing::write_file(shots / "shot-b" / "broken.png", "not a png");
    testing::write_file(shots / "shot-b" / "clip.mp4", "video");
    testing::write_file(shots / "stray.png", "not in a shot folder");

    // Only g1 and g2 count. g3 already has a thumbnail, broken.png cannot be decoded, clip.mp4 is
    // no still, and stray.png lies directly in shots instead of in a shot's folder. The
    // undecodable file does not keep the others from being written.
    EXPECT_EQ(backfill_generation_thumbnails(shots), 2U);
    EXPECT_TRUE(fs::exists(shots / "shot-a" / "g1.thumb.jpg"));
    EXPECT_TRUE(fs::exists(shots / "shot-b" / "g2.thumb.jpg"));
    EXPECT_EQ(testing::read_file(shots / "shot-b" / "g3.thumb.jpg"), "kept as it is");
    EXPECT_FALSE(fs::exists(shots / "shot-b" / "broken.thumb.jpg"));
    EXPECT_FALSE(fs::exists(shots / "shot-b" / "clip.thumb.jpg"));
    // A second run finds the thumbnails of the first and writes none; broken.png still adds
    // nothing to the count.
    EXPECT_EQ(backfill_generation_thumbnails(shots), 0U);
}

}  // namespace
}  // namespace tolvane::imagegen
