// What a shot still's render reads before it runs: the reference images
// behind the shot's bindings as sent (real SQLite, real image files), and the
// canvas, steps and guidance rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "imagegen/shot_reference.hpp"
#include "imagegen/shot_render_params.hpp"
#include "imagegen/shot_video_canvas.hpp"
#include "infra/file_bytes.hpp"
#include "reference_images_fixture.hpp"

namespace tolvane::imagegen {
namespace {

using vips_image::ImageSize;
using Text = std::optional<std::string>;

// The width and height in a PNG's header.
ImageSize png_size(const std::vector<std::uint8_t>& png) {
    // PNG stores its integers with the highest byte first: 00 00 08 00 is 8 << 8, or 2048. Each
    // byte is widened to 32 unsigned bits before its shift, so a high first byte cannot overflow a
    // signed int. A buffer that is too short throws from at().
    const auto word = [&](std::size_t at) {
        return (std::uint32_t{png.at(at)} << 24) | (std::uint32_t{png.at(at + 1)} << 16) |
               (std::uint32_t{png.at(at + 2)} << 8) | std::uint32_t{png.at(at + 3)};
    };
    // The 8-byte signature is followed by the first chunk's 4-byte length and 4-byte type, which
    // puts the width at offset 16 and the height at 20.
    return {word(16), word(20)};
}

// Gives each test a subject, a location and an item version with starred images on disk. The shot
// itself is left to the tests, which bind these versions with or without pins.
class ShotReferencesTest : public ReferenceImagesTest {
protected:
    void SetUp() override {
        ReferenceImagesTest::SetUp();
        subject = new_version("Subject");
        location = new_version("Location");
        item = new_version("Item");
        // The subject gets both a starred and an unstarred image, so a pin on the unstarred one
        // can be told from a fall back to the star.
        for (const auto& [image, version, starred] :
             std::vector<std::tuple<std::string, std::string, bool>>{
                 {"subject-star", subject, true},
                 {"subject-pin", subject, false},
                 {"location-star", location, true},
                 {"item-star", item, true}}) {
            add_image(
                {.id = image, .version = version, .starred = starred, .width = 64, .height = 48});
            // The file has the same size as its row states, and its name is the image id plus
            // ".png".
            write_png(image + ".png", 64, 48);
        }
    }
    // Flattens the gathering into one string, "role:id " for each reference in order, with a space
    // after the last one too. A failure returns its display text instead, so a single comparison
    // covers content, order and errors. The shot must have the id s1.
    std::string roles_and_ids(GatherFlags flags) const {
        auto connection = db();
        const auto bindings = storyboard::load_shot_bindings(connection, "s1");
        if (!bindings) return bindings.error().display();
        const auto gathered = gather_shot_references(connection, *bindings, flags);
        if (!gathered) return gathered.error().display();
        std::string out;
        for (const ShotReference& reference : *gathered)
            out += reference.role + ":" + reference.image_id + " ";
        return out;
    }
    std::string subject;
    std::string location;
    std::string item;
};

// The subject's pin beats its star. The location has no pin and falls back to location-star, as i1
// does to item-star. Items follow the subject and location in their own order, 0 to 2.
TEST_F(ShotReferencesTest, PinsWinThenStarsInEngineOrder) {
    const std::string bare = new_version("Bare");
    add_shot("s1", id, subject, "subject-pin", location, {});
    add_item("i1", "s1", item, {}, 0, "t1");
    add_item("i2", "s1", bare, {}, 1, "t2");  // no pin, no star: skipped
    // The pin names an image that belongs to the subject's version, not to the bare one. It is
    // still used, and it is reported under the role of the binding, item.
    add_item("i3", "s1", bare, "subject-star", 2, "t3");

    EXPECT_EQ(roles_and_ids({.use_references = true}),
              "subject:subject-pin location:location-star item:item-star item:subject-star ");
    // The location and all items drop out here, while the subject still goes by its pin.
    EXPECT_EQ(roles_and_ids({.use_references = true, .subject_only = true}),
              "subject:subject-pin ");
    // With references switched off even an explicit pin yields nothing, and the empty result is a
    // success, not an error.
    EXPECT_EQ(roles_and_ids({.use_references = false}), "");
}

// A binding with neither pin nor star is passed over without an error, and the location that
// follows it is still gathered.
TEST_F(ShotReferencesTest, SubjectVersionWithoutStarContributesNothing) {
    const std::string bare = new_version("Bare");
    add_shot("s1", id, bare, {}, location, "location-star");
    EXPECT_EQ(roles_and_ids({.use_references = true}), "location:location-star ");
}

// A pinned image that is still generating is not skipped or replaced by item-star, though the
// item's version has that star. The subject's usable star is not returned either: the caller gets
// the error alone.
TEST_F(ShotReferencesTest, OneUnrenderedItemFailsTheWholeGathering) {
    add_image({.id = "pending", .version = item, .status = "generating"});
    add_shot("s1", id, subject, {}, {}, {});
    add_item("i1", "s1", item, "pending", 0, "t1");
    EXPECT_EQ(roles_and_ids({.use_references = true}),
              "Invalid input: item reference image is not yet rendered — wait or pick another");
}

// One stored size, with the size expected to be sent and whether the bytes may differ from the
// file's.
struct SentCase {
    const char* name;
    int width;
    int height;
    bool upscale_small;
    ImageSize sent;
    bool unchanged;  // the file's own bytes
};

// Combines the database and file fixture with a parameter, so every case starts from freshly set
// up versions and images.
class ShotReferenceSent : public ShotReferencesTest,
                          public ::testing::WithParamInterface<SentCase> {};

TEST_P(ShotReferenceSent, ResizesOnlyOutsideTheRange) {
    const SentCase& c = GetParam();
    add_image({.id = "r", .version = subject, .width = c.width, .height = c.height});
    write_png("r.png", c.width, c.height);
    auto connection = db();
    const auto reference = load_shot_reference(connection, id, "r", "subject", c.upscale_small);
    ASSERT_TRUE(reference) << reference.error().display();
    EXPECT_EQ(reference->width, c.sent.width);
    EXPECT_EQ(reference->height, c.sent.height);
    EXPECT_EQ(reference->asset_version_id, subject);
    // Reading the size out of the bytes as well shows that the reported width and height describe
    // the image really sent, not just the row.
    EXPECT_EQ(png_size(reference->bytes), c.sent);
    // Within the range the stored bytes go out untouched; a resize has to encode a new image, so
    // the bytes must then differ from the file.
    const auto file = read_file_bytes(storyboard::reference_images_dir(id) / "r.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(std::vector<std::uint8_t>(file->begin(), file->end()) == reference->bytes,
              c.unchanged);
}

// A 3000×2000 image is fitted to a long side of 2048: the short side would be 1365.3 and becomes
// 1360, a multiple of 16. With the flag, 768×512 doubles to 1536×1024, while 1024×800 no longer
// counts as small. An image of exactly 2048 is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotReferenceSent,
    ::testing::Values(SentCase{"large_fitted", 3000, 2000, false, {2048, 1360}, false},
                      SentCase{"largest_as_stored", 2048, 1536, true, {2048, 1536}, true},
                      SentCase{"small_upscaled", 768, 512, true, {1536, 1024}, false},
                      SentCase{"small_kept_without_flag", 768, 512, false, {768, 512}, true},
                      SentCase{"not_small_enough", 1024, 800, true, {1024, 800}, true}),
    CaseName{});

// The row carries no version, because version ids exist only once the fixture has run. The display
// text is a beginning to match, not the whole message.
struct LoadRefusal {
    const char* name;
    ImageRow row;
    bool write_file;
    std::string display;
};

class ShotReferenceRefused : public ShotReferencesTest,
                             public ::testing::WithParamInterface<LoadRefusal> {};

TEST_P(ShotReferenceRefused, NamesTheRole) {
    const LoadRefusal& c = GetParam();
    ImageRow row = c.row;
    row.version = subject;
    add_image(row);
    // The file holds text, so every case that writes it would fail at decoding. The cases that
    // report something else therefore show checks that come before it.
    if (c.write_file) write_file("bad.png", "not an image");
    auto connection = db();
    // The image belongs to the subject's version but is asked for as a location. The messages name
    // the location, so the role comes from the argument.
    const auto reference = load_shot_reference(connection, id, "bad", "location", false);
    ASSERT_FALSE(reference);
    EXPECT_EQ(reference.error().display().substr(0, c.display.size()), c.display);
}

// At 9000×10, fitting the width to 2048 leaves a height of about 2, below the minimum of 16. The
// undecodable row claims 3000×2000 because only an image that needs resizing has to be decoded;
// one in range goes out as stored. The last two texts stop at the bracket, where the detail of the
// failure begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotReferenceRefused,
    ::testing::Values(
        LoadRefusal{"no_width",
                    {.id = "bad", .height = 48},
                    true,
                    "Database error: location source image is missing width"},
        LoadRefusal{"no_height",
                    {.id = "bad", .width = 64},
                    true,
                    "Database error: location source image is missing height"},
        LoadRefusal{"fits_below_16",
                    {.id = "bad", .width = 9000, .height = 10},
                    true,
                    "Invalid input: location reference image is smaller than 16×16 — pick another"},
        LoadRefusal{"undecodable",
                    {.id = "bad", .width = 3000, .height = 2000},
                    true,
                    "Invalid input: location reference image could not be decoded ("},
        LoadRefusal{"file_missing",
                    {.id = "bad", .width = 64, .height = 48},
                    false,
                    "I/O error: location reference read failed ("}),
    CaseName{});

// Sets just the four values the parameter rules look at; an empty optional means the caller left
// that value out.
storyboard::GenerateShotImageInput asking(std::optional<std::uint32_t> width,
                                          std::optional<std::uint32_t> height,
                                          std::optional<std::uint32_t> steps = std::nullopt,
                                          std::optional<float> guidance = std::nullopt) {
    storyboard::GenerateShotImageInput input;
    input.width = width;
    input.height = height;
    input.num_steps = steps;
    input.guidance_scale = guidance;
    return input;
}

// The expected values are listed as width, height, steps and guidance.
struct ShotParamsCase {
    const char* name;
    storyboard::GenerateShotImageInput input;
    std::optional<ImageSize> first_reference;
    ShotRenderParams expected;
};

class ShotParams : public ::testing::TestWithParam<ShotParamsCase> {};

// No database is involved: the result follows from the request and the size of the first reference
// alone.
TEST_P(ShotParams, DefaultAndClampEachValue) {
    const auto params = resolve_shot_render_params(GetParam().input, GetParam().first_reference);
    ASSERT_TRUE(params) << params.error().display();
    EXPECT_EQ(params->width, GetParam().expected.width);
    EXPECT_EQ(params->height, GetParam().expected.height);
    EXPECT_EQ(params->steps, GetParam().expected.steps);
    EXPECT_EQ(params->guidance, GetParam().expected.guidance);
}

// The request's size counts only when both sides are given. With 800 and no height, a reference of
// 1536×1024 replaces both sides; without a reference, the missing side alone is filled in from
// 1024×576. Steps default to 8 and are held to 1 to 50, guidance defaults to 1 and is held to 0 to
// 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotParams,
    ::testing::Values(
        ShotParamsCase{"defaults", asking({}, {}), {}, {1024, 576, 8, 1.0F}},
        ShotParamsCase{"both_sides_win_over_reference",
                       asking(800, 600),
                       ImageSize{1536, 1024},
                       {800, 600, 8, 1.0F}},
        ShotParamsCase{"reference_when_a_side_is_missing",
                       asking(800, {}),
                       ImageSize{1536, 1024},
                       {1536, 1024, 8, 1.0F}},
        ShotParamsCase{"reference_when_none_given",
                       asking({}, {}),
                       ImageSize{672, 2048},
                       {672, 2048, 8, 1.0F}},
        ShotParamsCase{"one_side_defaulted", asking({}, 720), {}, {1024, 720, 8, 1.0F}},
        // Not held to the multiples of 16 that reference renders need.
        ShotParamsCase{"any_side_in_range", asking(17, 4096), {}, {17, 4096, 8, 1.0F}},
        ShotParamsCase{"zero_steps_is_one", asking({}, {}, 0), {}, {1024, 576, 1, 1.0F}},
        ShotParamsCase{"steps_capped", asking({}, {}, 51), {}, {1024, 576, 50, 1.0F}},
        ShotParamsCase{"guidance_capped", asking({}, {}, {}, 20.5F), {}, {1024, 576, 8, 20.0F}},
        ShotParamsCase{
            "negative_guidance_is_zero", asking({}, {}, {}, -1.0F), {}, {1024, 576, 8, 0.0F}}),
    CaseName{});

// The display text is compared whole, so the numbers it quotes are checked too.
struct ShotParamsRefusal {
    const char* name;
    storyboard::GenerateShotImageInput input;
    std::optional<ImageSize> first_reference;
    const char* display;
};

class ShotParamsRefused : public ::testing::TestWithParam<ShotParamsRefusal> {};

TEST_P(ShotParamsRefused, NamesTheValue) {
    const auto params = resolve_shot_render_params(GetParam().input, GetParam().first_reference);
    ASSERT_FALSE(params);
    EXPECT_EQ(params.error().display(), GetParam().display);
}

// A size out of range is refused, unlike steps and guidance, which are clamped. Zero is a given
// value, not a missing one, so only the height is filled in and the message says 0×576. A
// reference's size passes the same check. Infinite guidance is refused before clamping could turn
// it into a limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotParamsRefused,
    ::testing::Values(
        ShotParamsRefusal{"too_small",
                          asking(15, 576),
                          {},
                          "Invalid input: dimensions 15×576 are out of range (16..=4096)"},
        ShotParamsRefusal{"too_large",
                          asking(1024, 4097),
                          {},
                          "Invalid input: dimensions 1024×4097 are out of range (16..=4096)"},
        ShotParamsRefusal{"defaulted_side_with_zero",
                          asking(0, {}),
                          {},
                          "Invalid input: dimensions 0×576 are out of range (16..=4096)"},
        ShotParamsRefusal{"reference_too_large", asking({}, {}), ImageSize{8000, 100},
                          "Invalid input: dimensions 8000×100 are out of range (16..=4096)"},
        ShotParamsRefusal{"nan_guidance",
                          asking({}, {}, {}, std::nanf("")),
                          {},
                          "Invalid input: guidance_scale must be a finite number"},
        ShotParamsRefusal{"infinite_guidance",
                          asking({}, {}, {}, -std::numeric_limits<float>::infinity()),
                          {},
                          "Invalid input: guidance_scale must be a finite number"}),
    CaseName{});

// The width and height are those of the first frame, with 0 for a side that is not known.
struct CanvasCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool final_tier;
    ImageSize canvas;
};

class VideoCanvas : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(VideoCanvas, FollowsTheFirstFrame) {
    EXPECT_EQ(shot_video_canvas(GetParam().width, GetParam().height, GetParam().final_tier),
              GetParam().canvas);
}

// The short side aims at 768 for final and 480 for draft, and the long side stops at 1344. For
// 1920×1080 the draft's long side works out at 853.3 and becomes 864. The final's would be 1365.3,
// is capped at 1344, and keeps 768. At 3000×1000 the cap leaves 1344 / 3 = 448. If either side is
// unknown, the result equals the 1920×1080 one.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoCanvas,
    ::testing::Values(CanvasCase{"hd_final_capped", 1920, 1080, true, {1344, 768}},
                      CanvasCase{"hd_draft", 1920, 1080, false, {864, 480}},
                      CanvasCase{"portrait_final", 1024, 1536, true, {768, 1152}},
                      CanvasCase{"unknown_draft", 0, 0, false, {864, 480}},
                      CanvasCase{"unknown_side", 1024, 0, true, {1344, 768}},
                      CanvasCase{"square", 512, 512, false, {480, 480}},
                      // The cap also shrinks the short side of a very wide frame.
                      CanvasCase{"wide_strip_final", 3000, 1000, true, {1344, 448}}),
    CaseName{});

}  // namespace
}  // namespace tolvane::imagegen
