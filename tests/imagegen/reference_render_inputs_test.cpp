// What a new reference image's row and render take: the size rule, the
// label, the version's project check, the canvas, steps, guidance and seed,
// and the starred image as source (real SQLite, real image files).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

#include "imagegen/random_seed.hpp"
#include "imagegen/reference_render_params.hpp"
#include "imagegen/reference_size.hpp"
#include "imagegen/starred_source.hpp"
#include "reference_images_fixture.hpp"
#include "support/app_result.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

using testing::error_of;
using testing::value_of;
using vips_image::ImageSize;

// Checks the values a reference render is built from, mostly as tables of cases run through one
// parameterised test each. The pure rules come first: fitting a size, defaulting and clamping the
// parameters, refusing bad ones, and choosing a seed. The later tests plant a version and a
// starred row in a real database, put a file in the refs folder and call load_starred_source,
// which draws on all three. There the row's recorded size decides whether the file is sent
// untouched or decoded and fitted, so several tests pair a size with a file that does not match
// it.
struct FitCase {
    const char* name;
    ImageSize in;
    std::optional<ImageSize> out;
};

class FitReferenceSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitReferenceSize, ScalesTheLongSideThenFloorsToSixteen) {
    EXPECT_EQ(fit_reference_size(GetParam().in.width, GetParam().in.height), GetParam().out);
}

// The long side is brought down to 2048 if it is over, and then both sides are floored to a
// multiple of 16. For 3000x1000 the short side becomes 1000 * 2048 / 3000 = 682.67, floored to
// 672. At 2049x100 one extra pixel is enough to scale: 100 becomes 99.95 and drops to 96, where
// 100 unscaled would also give 96. A side that floors to 0 gives no size: 5000x10 scales to a
// height of 4.1. Smaller pictures are not enlarged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitReferenceSize,
    ::testing::Values(
        FitCase{"landscape_photo", {4096, 3072}, ImageSize{2048, 1536}},
        FitCase{"phone_photo", {4032, 3024}, ImageSize{2048, 1536}},
        FitCase{"scaled_side_floored", {3000, 1000}, ImageSize{2048, 672}},
        FitCase{"portrait_scaled", {1000, 3000}, ImageSize{672, 2048}},
        FitCase{"largest_kept", {2048, 2048}, ImageSize{2048, 2048}},
        FitCase{"one_over", {2049, 100}, ImageSize{2048, 96}},
        FitCase{"only_floored", {1000, 700}, ImageSize{992, 688}},
        FitCase{"smallest", {17, 17}, ImageSize{16, 16}},
        FitCase{"short_side_below_16", {15, 2000}, std::nullopt},
        FitCase{"strip_scaled_below_16", {5000, 10}, std::nullopt},
        FitCase{"widest_uint32", {std::numeric_limits<std::uint32_t>::max(), 4096}, std::nullopt}),
    CaseName{});

struct ParamsCase {
    const char* name;
    storyboard::GenerateAssetReferenceInput input;
    std::optional<ImageSize> explicit_size;
    ReferenceRenderParams expected;
};

// Arguments left out stay unset in the input, which is what makes the resolver fall back on its
// defaults; passing 0 is a different case from passing nothing.
storyboard::GenerateAssetReferenceInput asking(std::optional<std::uint32_t> width,
                                               std::optional<std::uint32_t> height,
                                               std::optional<std::uint32_t> steps = std::nullopt,
                                               std::optional<float> guidance = std::nullopt) {
    storyboard::GenerateAssetReferenceInput input;
    input.width = width;
    input.height = height;
    input.num_steps = steps;
    input.guidance_scale = guidance;
    return input;
}

class RenderParams : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(RenderParams, DefaultAndClampEachValue) {
    const auto params = resolve_reference_render_params(GetParam().input, GetParam().explicit_size);
    ASSERT_TRUE(params) << params.error().display();
    EXPECT_EQ(params->width, GetParam().expected.width);
    EXPECT_EQ(params->height, GetParam().expected.height);
    EXPECT_EQ(params->steps, GetParam().expected.steps);
    EXPECT_EQ(params->guidance, GetParam().expected.guidance);
}

// With nothing asked the result is 768x512, 8 steps and guidance 1. Steps are held to 1 through 50
// and guidance to 0 through 20, so 80 steps become 50 and -2 becomes 0 without an error. An
// explicit size replaces the input's own, as 2048x1536 does over 1024x1024. The floats are
// compared exactly, which works because these values have exact binary forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderParams,
    ::testing::Values(
        ParamsCase{"defaults", asking({}, {}), {}, {768, 512, 8, 1.0F}},
        ParamsCase{"input_size", asking(1024, 1024, 20, 3.5F), {}, {1024, 1024, 20, 3.5F}},
        ParamsCase{
            "explicit_size_wins", asking(1024, 1024), ImageSize{2048, 1536}, {2048, 1536, 8, 1.0F}},
        ParamsCase{"zero_steps_is_one", asking({}, {}, 0), {}, {768, 512, 1, 1.0F}},
        ParamsCase{"steps_capped", asking({}, {}, 80), {}, {768, 512, 50, 1.0F}},
        ParamsCase{"guidance_capped", asking({}, {}, {}, 35.0F), {}, {768, 512, 8, 20.0F}},
        ParamsCase{"negative_guidance_is_zero", asking({}, {}, {}, -2.0F), {}, {768, 512, 8, 0.0F}},
        ParamsCase{"smallest_canvas", asking(16, 2048), {}, {16, 2048, 8, 1.0F}}),
    CaseName{});

struct ParamsRefusal {
    const char* name;
    storyboard::GenerateAssetReferenceInput input;
    std::optional<ImageSize> explicit_size;
    const char* display;
};

class RenderParamsRefusal : public ::testing::TestWithParam<ParamsRefusal> {};

TEST_P(RenderParamsRefusal, NamesTheValue) {
    const auto params = resolve_reference_render_params(GetParam().input, GetParam().explicit_size);
    ASSERT_FALSE(params);
    EXPECT_EQ(params.error().display(), GetParam().display);
}

// Sizes are refused where steps and guidance would be clamped. Each size breaks the rule in its
// own way: 20 is no multiple of 16, 2064 is one (129 * 16) but is over 2048, and 0 is one too but
// is under 16. Infinity has to be caught before the clamp, which would turn it into 20, and NaN
// needs its own check because it compares false with both bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderParamsRefusal,
    ::testing::Values(
        ParamsRefusal{"not_multiple_of_16",
                      asking(20, 512),
                      {},
                      "Invalid input: dimensions 20×512 are not Flux-compatible (must be "
                      "multiples of 16, between 16 and 2048)"},
        ParamsRefusal{"too_large",
                      asking(768, 2064),
                      {},
                      "Invalid input: dimensions 768×2064 are not Flux-compatible (must be "
                      "multiples of 16, between 16 and 2048)"},
        ParamsRefusal{"zero",
                      asking(0, 512),
                      {},
                      "Invalid input: dimensions 0×512 are not Flux-compatible (must be "
                      "multiples of 16, between 16 and 2048)"},
        // A stored source of at most 2048 is sent as it is, so its own size is checked.
        ParamsRefusal{"starred_source_size", asking({}, {}), ImageSize{1000, 1000},
                      "Invalid input: dimensions 1000×1000 are not Flux-compatible (must be "
                      "multiples of 16, between 16 and 2048)"},
        ParamsRefusal{"infinite_guidance",
                      asking({}, {}, {}, std::numeric_limits<float>::infinity()),
                      {},
                      "Invalid input: guidance_scale must be a finite number"},
        ParamsRefusal{"nan_guidance",
                      asking({}, {}, {}, std::nanf("")),
                      {},
                      "Invalid input: guidance_scale must be a finite number"}),
    CaseName{});

TEST(ReferenceSeed, ExplicitThenInheritedOffComfyThenRandom) {
    EXPECT_EQ(resolve_reference_seed(7, 9, RenderRoute::Cloud), 7);
    // A negative explicit seed counts as given and is passed on unchanged; it is not read as a
    // request for a random one.
    EXPECT_EQ(resolve_reference_seed(-1, 9, RenderRoute::ComfyUi), -1);
    // Only with no explicit seed does the inherited 9 come into play, here on the Cloud route.
    EXPECT_EQ(resolve_reference_seed({}, 9, RenderRoute::Cloud), 9);
    // The draw has no explicit seed on either route: ComfyUi is handed an inherited 9 and Cloud is
    // handed none. The value cannot be predicted, so its range is checked.
    for (const auto route : {RenderRoute::ComfyUi, RenderRoute::Cloud}) {
        const std::int64_t drawn = resolve_reference_seed(
            {}, route == RenderRoute::ComfyUi ? std::optional<std::int64_t>(9) : std::nullopt,
            route);
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, MAX_RANDOM_SEED);
    }
}

TEST(RandomSeed, StaysWithinFiftyThreeBitsAndVaries) {
    std::int64_t first = random_seed();
    bool varied = false;
    for (int i = 0; i < 64; ++i) {
        const std::int64_t seed = random_seed();
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, MAX_RANDOM_SEED);
        // One draw out of 64 that differs from the first is enough. Asking for all of them to
        // differ would be a stricter claim than a random source can promise.
        varied = varied || seed != first;
    }
    EXPECT_TRUE(varied);
}

class ReferenceInputs : public ReferenceImagesTest {
protected:
    // Sets only the size and seed columns. The star comes from add_image, which must run first: an
    // UPDATE that matches no row still succeeds, so a wrong id would go unnoticed here. An empty
    // optional stores NULL, which is how the missing-size cases are made.
    void star_with_size(std::string_view image_id, std::optional<int> width,
                        std::optional<int> height, std::optional<std::int64_t> seed = {}) const {
        auto connection = db();
        auto done = connection.execute(
            "UPDATE asset_reference_images SET width = ?2, height = ?3, seed_used = ?4 WHERE "
            "id = ?1",
            image_id, width, height, seed);
        // A failed ASSERT returns from this helper only; the calling test carries on, already
        // marked as failed.
        ASSERT_TRUE(done) << done.error().message;
    }
};

struct StarredRefusal {
    const char* name;
    const char* status;
    std::optional<int> width;
    std::optional<int> height;
    // Which file the refs folder holds under the image's name.
    enum class File { None, Png, Text } file;
    const char* display;
};

class StarredSourceRefusal : public ReferenceInputs,
                             public ::testing::WithParamInterface<StarredRefusal> {};

// The row is always starred, so the lookup finds it and the refusal comes from a later check.
TEST_P(StarredSourceRefusal, SaysWhatToDo) {
    const std::string version = new_version();
    add_image({.id = "s", .version = version, .status = GetParam().status, .starred = true});
    star_with_size("s", GetParam().width, GetParam().height);
    if (GetParam().file == StarredRefusal::File::Png) write_png("s.png", 40, 40);
    if (GetParam().file == StarredRefusal::File::Text) write_file("s.png", "not a picture");
    auto connection = db();
    EXPECT_EQ(error_of(load_starred_source(connection, id, version)), GetParam().display);
}

// Each case is sound in what is checked before its own fault: the row still generating has a good
// size and a real file, so only its status can refuse it. In the last case the file is a 40x40 PNG
// that would fit, but the row says 4000x8. The recorded size is the one used, and 8 * 2048 / 4000
// is about 4, which floors to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarredSourceRefusal,
    ::testing::Values(
        StarredRefusal{"not_rendered", "generating", 1024, 1024, StarredRefusal::File::Png,
                       "Invalid input: starred reference image is not yet rendered — wait or "
                       "pick another"},
        // Checked before the file is looked at: there is none.
        StarredRefusal{"missing_width", "rendered", std::nullopt, 1024, StarredRefusal::File::None,
                       "Invalid input: starred image is missing width"},
        StarredRefusal{"missing_height", "rendered", 1024, std::nullopt, StarredRefusal::File::None,
                       "Invalid input: starred image is missing height"},
        StarredRefusal{"file_missing", "rendered", 1024, 1024, StarredRefusal::File::None,
                       "I/O error: reference image read failed (No such file or directory (os "
                       "error 2)) — regenerate from text"},
        StarredRefusal{"too_thin_to_fit", "rendered", 4000, 8, StarredRefusal::File::Png,
                       "Invalid input: starred reference image is smaller than 16×16 — pick "
                       "another"}),
    CaseName{});

TEST_F(ReferenceInputs, NoStarredImageIsRefused) {
    const std::string version = new_version();
    // The version does have an image, just not a starred one, so having rows is not enough.
    add_image({.id = "a", .version = version});
    auto connection = db();
    EXPECT_EQ(error_of(load_starred_source(connection, id, version)),
              "Invalid input: no starred reference image for this version — generate one first "
              "or disable use_starred_as_reference");
}

TEST_F(ReferenceInputs, StarredImageUpTo2048IsSentAsStored) {
    const std::string version = new_version();
    add_image({.id = "s", .version = version, .starred = true});
    // 2048 is the largest long side that is sent as stored. The seed is recorded too, since the
    // source hands it on for the render to inherit.
    star_with_size("s", 2048, 1152, 42);
    // Text that no decoder would accept proves the point: if the loader tried to decode the file,
    // this test would fail.
    write_file("s.png", "the stored bytes, never decoded");
    auto connection = db();
    // The capture has to exist before the load, because the log line is written during the call.
    // The filter keeps one target and silences the rest.
    const testing::CapturedLog log("off,storyboard_imagegen=info");
    const auto source = value_of(load_starred_source(connection, id, version));
    EXPECT_EQ(source.id, "s");
    EXPECT_EQ(source.image_path, "s.png");
    EXPECT_EQ(std::string(source.bytes.begin(), source.bytes.end()),
              "the stored bytes, never decoded");
    EXPECT_EQ(source.width, 2048U);
    EXPECT_EQ(source.height, 1152U);
    EXPECT_EQ(source.seed_used, 42);
    EXPECT_NE(log.text().find("loaded starred reference"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("normalized=false"), std::string::npos) << log.text();
}

TEST_F(ReferenceInputs, LargerStarredImageIsSentAsAFittedPng) {
    const std::string version = new_version();
    add_image({.id = "s", .version = version, .starred = true});
    // The long side is over 2048, so the file is decoded and scaled: 3000 * 2048 / 4000 = 1536,
    // already a multiple of 16.
    star_with_size("s", 4000, 3000);
    write_png("s.png", 4000, 3000);
    auto connection = db();
    const testing::CapturedLog log("off,storyboard_imagegen=info");
    const auto source = value_of(load_starred_source(connection, id, version));
    EXPECT_EQ(source.width, 2048U);
    EXPECT_EQ(source.height, 1536U);
    const testing::TempDir dir;
    // The fitted picture exists only as bytes in memory. Writing it out lets its size be read from
    // the PNG itself, so the width and height reported beside it are checked against the real
    // data.
    testing::write_file(dir / "sent.png", std::string(source.bytes.begin(), source.bytes.end()));
    const auto sent = vips_image::read_image_size(dir / "sent.png");
    ASSERT_TRUE(sent) << sent.error().message;
    EXPECT_EQ(*sent, (ImageSize{2048, 1536}));
    EXPECT_NE(log.text().find("sent_w=2048"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("normalized=true"), std::string::npos) << log.text();
}

TEST_F(ReferenceInputs, UndecodableLargeStarredImageIsRefused) {
    const std::string version = new_version();
    add_image({.id = "s", .version = version, .starred = true});
    // The same kind of file passes when the recorded size is at most 2048; 4000x3000 is what
    // forces the decode and so the refusal.
    star_with_size("s", 4000, 3000);
    write_file("s.png", "not a picture");
    auto connection = db();
    const std::string text = error_of(load_starred_source(connection, id, version));
    // The part in brackets is the decoder's own wording, so only the text around it is compared.
    EXPECT_TRUE(text.starts_with("Invalid input: reference image could not be decoded (")) << text;
    EXPECT_TRUE(text.ends_with(") — regenerate from text")) << text;
}

}  // namespace
}  // namespace tolvane::imagegen
