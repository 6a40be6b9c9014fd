// Image files to 8-bit RGB through libvips: the decoder by extension, the
// orientation tag, colour conversion, and the pixel cap read from the header.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "figcount_detector/decode_rgb.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace tolvane::figcount {
namespace {

using testing::TempDir;

// `convert` is the ImageMagick argument list without the output path, which write_image appends.
// `width` and `height` describe the image after the orientation is applied: the tagged case writes
// 40 x 20 and lists 20 x 40.
struct DecodeCase {
    const char* name;
    const char* file;
    std::vector<std::string> convert;
    std::uint32_t width;
    std::uint32_t height;
    std::array<std::uint8_t, 3> first_pixel;
    bool quarter_turn_tag = false;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of a dump of its bytes.
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

// An Exif block whose one entry, Orientation = 6, asks for a quarter turn
// clockwise; ImageMagick writes no orientation into a new image itself.
const std::string QUARTER_TURN_EXIF = std::string(
    "\xFF\xE1\x00\x22"
    "Exif\x00\x00"
    "MM\x00\x2A\x00\x00\x00\x08"
    "\x00\x01"
    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
    "\x00\x00\x00\x00",
    36);

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesPackedRgbRowsAfterTheOrientation) {
    const TempDir dir;
    const auto path = dir / GetParam().file;
    testing::write_image(path, GetParam().convert);
    if (GetParam().quarter_turn_tag) {
        const std::string jpeg = testing::read_file(path);
        // A JPEG opens with a two-byte start marker and the Exif segment has to follow it, so the
        // file is cut at offset 2 and the block goes in between.
        testing::write_file(path, jpeg.substr(0, 2) + QUARTER_TURN_EXIF + jpeg.substr(2));
    }
    const auto image = decode_rgb(path);
    // ASSERT rather than EXPECT, because the lines below dereference `image`, which holds a value
    // only on success.
    ASSERT_TRUE(image) << image.error().text();
    EXPECT_EQ(image->width, GetParam().width);
    EXPECT_EQ(image->height, GetParam().height);
    // The exact size shows that there is no row padding and no fourth channel: 4 x 2 must give 24
    // bytes. It also has to stop the test on a mismatch, since the next check reads bytes 0 to 2.
    ASSERT_EQ(image->pixels.size(), 3ULL * GetParam().width * GetParam().height);
    EXPECT_EQ((std::array<std::uint8_t, 3>{image->pixels[0], image->pixels[1], image->pixels[2]}),
              GetParam().first_pixel);
}

// In the turned case the first pixel is red before the turn too, so width and height prove that a
// turn took place. The pixel proves its direction, as a counter-clockwise turn would bring the
// blue half to the top. JPEG is lossy even at quality 100, hence 254 and not 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    ::testing::Values(
        DecodeCase{"png", "red.png", {"-size", "4x2", "xc:#ff0000"}, 4, 2, {255, 0, 0}},
        DecodeCase{
            "extension_in_capitals", "red.PNG", {"-size", "4x2", "xc:#ff0000"}, 4, 2, {255, 0, 0}},
        DecodeCase{"grey_becomes_three_channels",
                   "grey.png",
                   {"-size", "3x3", "xc:#808080", "-type", "Grayscale"},
                   3,
                   3,
                   {128, 128, 128}},
        DecodeCase{"alpha_is_dropped",
                   "alpha.png",
                   {"-size", "2x2", "xc:rgba(0,0,255,0.5)"},
                   2,
                   2,
                   {0, 0, 255}},
        // Left half red, right half blue, tagged for a quarter turn clockwise:
        // the turned image is 20 wide, 40 high, and starts red at its top left.
        DecodeCase{"jpeg_orientation_quarter_turn",
                   "turned.jpg",
                   {"-size", "20x20", "xc:#ff0000", "-size", "20x20", "xc:#0000ff", "+append",
                    "-quality", "100"},
                   20,
                   40,
                   {254, 0, 0},
                   true}),
    [](const auto& test) { return std::string(test.param.name); });

// The cap is 8192 x 8192 = 67108864 pixels, and 8193 x 8192 = 67117056 exceeds it by a single
// column. The file has no real pixel data, so a decoder that went past the header would fail with
// another message than the one expected here.
TEST(DecodeCap, RefusesMoreThan64MegapixelsFromTheHeaderAlone) {
    const TempDir dir;
    const auto path = dir / "huge.png";
    testing::write_file(path, testing::png_header_only(8193, 8192));
    const auto image = decode_rgb(path);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().text(),
              "cannot decode image `" + path.string() +
                  "`: 8193 x 8192 pixels is more than the 67108864 a count decodes");
}

// An absent `contents` and an empty string are different cases: the first leaves no file at all,
// the second writes one of zero bytes.
struct RefusalCase {
    const char* name;
    const char* file;
    // Nothing: the file is not written.
    std::optional<std::string> contents;
    // The message after the path, or empty when it is the codec's own words.
    std::string message;

    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecodeRefusal, NamesThePathAndTheCause) {
    const TempDir dir;
    const auto path = dir / GetParam().file;
    if (GetParam().contents) testing::write_file(path, *GetParam().contents);
    const auto image = decode_rgb(path);
    ASSERT_FALSE(image);
    const std::string prefix = "cannot decode image `" + path.string() + "`: ";
    const std::string text = image.error().text();
    // This must stop the test on a mismatch: if the text were shorter than the prefix, the
    // `substr` in the last check would throw.
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    if (GetParam().message.empty()) {
        // The wording of a codec's message belongs to the library, so the test only asks that
        // something follows the prefix.
        EXPECT_GT(text.size(), prefix.size());
    } else {
        EXPECT_EQ(text.substr(prefix.size()), GetParam().message);
    }
}

// The last three cases hold the same PNG header under names that do not fit it. They pin that the
// name picks the decoder: `wrong.jpg` fails in the codec, while the other two are refused for the
// name itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRefusal,
    ::testing::Values(
        RefusalCase{"missing_file", "gone.png", std::nullopt, "No such file or directory"},
        RefusalCase{"empty_png", "empty.png", "", ""},
        RefusalCase{"text_named_png", "notes.png", "just words", ""},
        RefusalCase{"png_bytes_named_jpeg", "wrong.jpg", testing::png_header_only(4, 4), ""},
        RefusalCase{"no_extension", "render", testing::png_header_only(4, 4),
                    "the file name has no known image extension"},
        RefusalCase{"unknown_extension", "render.bmp", testing::png_header_only(4, 4),
                    "the file name has no known image extension"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::figcount
