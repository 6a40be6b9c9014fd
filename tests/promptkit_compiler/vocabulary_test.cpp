// The shot vocabulary: wire strings read exactly (and in the one-key object
// form), refusals listing every wire string, the render size table and the
// predicted figure height.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>

#include "infra/json/codec.hpp"
#include "promptkit_compiler/height_prediction.hpp"
#include "promptkit_compiler/render_size.hpp"
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {
namespace {

// Reads the text as E and writes it back, or gives the reader's error.
template <class E>
std::string reread(std::string_view text) {
    auto value = json::from_text<E>(text);
    // Refusals come back as ordinary strings behind an "error: " prefix, so one string comparison
    // covers both outcomes. A value read well is written as a quoted string and cannot be mistaken
    // for a refusal.
    if (!value) return "error: " + value.error().display();
    return json::to_text(*value);
}

// Takes the other route into the codec: the text is parsed to a generic JSON value first and only
// then read as E. By then the position in the text is gone, so its errors have no line or column.
// The parse result is dereferenced unchecked, so the text must be valid JSON.
template <class E>
std::string reread_value(std::string_view text) {
    auto value = json::from_value<E>(*json::parse(text));
    if (!value) return "error: " + value.error().display();
    return json::to_text(*value);
}

// One row of the table: the text to read, the reader to use and the exact string it must give. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct EnumCase {
    std::string name;
    std::string text;
    // Each instance of reread and reread_value has this same signature whatever its enum, which is
    // what lets a single table mix Framing, Placement, Scale, CameraHeight and Quality.
    std::string (*read)(std::string_view);
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints it on a failure. It has to stay in
// the same namespace as EnumCase to be found.
void PrintTo(const EnumCase& c, std::ostream* out) {
    *out << c.name << " " << c.text;
}

class WireString : public testing::TestWithParam<EnumCase> {};

// Accepting and refusing rows share this body. Because the value is written back after reading, an
// accepted object form such as {"pov": null} must come out as the bare "pov".
TEST_P(WireString, ReadsExactlyAndWritesTheBareString) {
    EXPECT_EQ(GetParam().read(GetParam().text), GetParam().expected);
}

// The wire strings in the order the error lists them, shared by the three refused Framing rows. A
// framing added, renamed or moved in the vocabulary has to change here too.
constexpr std::string_view FRAMINGS =
    "expected one of `wide_establishing`, `third_person`, `over_shoulder`, `pov`, "
    "`close_two_shot`, `close_single`";

// For an unknown name the column is that of the closing quote: "Pov" with its quotes is five
// characters, hence column 5, and "center" is eight, hence column 8. In {"pov": 1} the column is
// that of the offending digit, the ninth character. The number 3 appears twice because the two
// routes refuse it differently: from text it is "expected value" with a position, from a parsed
// value it is "invalid type" without one.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, WireString,
    testing::Values(
        EnumCase{"Pov", R"("pov")", &reread<Framing>, R"("pov")"},
        EnumCase{"PovAsObject", R"({"pov": null})", &reread<Framing>, R"("pov")"},
        EnumCase{"PovCapitalised", R"("Pov")", &reread<Framing>,
                 "error: unknown variant `Pov`, " + std::string(FRAMINGS) + " at line 1 column 5"},
        EnumCase{"PovUpperCase", R"("POV")", &reread<Framing>,
                 "error: unknown variant `POV`, " + std::string(FRAMINGS) + " at line 1 column 5"},
        EnumCase{"Wide", R"("wide")", &reread<Framing>,
                 "error: unknown variant `wide`, " + std::string(FRAMINGS) + " at line 1 column 6"},
        EnumCase{"WideEstablishing", R"("wide_establishing")", &reread<Framing>,
                 R"("wide_establishing")"},
        EnumCase{"CloseTwoShot", R"("close_two_shot")", &reread<Framing>, R"("close_two_shot")"},
        EnumCase{"Centre", R"("centre")", &reread<Placement>, R"("centre")"},
        EnumCase{"Center", R"("center")", &reread<Placement>,
                 "error: unknown variant `center`, expected one of `left`, `right`, `centre`, "
                 "`together` at line 1 column 8"},
        EnumCase{"Dominant", R"("dominant")", &reread<Scale>, R"("dominant")"},
        EnumCase{"Huge", R"("huge")", &reread<Scale>,
                 "error: unknown variant `huge`, expected one of `speck`, `distant`, `medium`, "
                 "`full`, `dominant` at line 1 column 6"},
        EnumCase{"High", R"("high")", &reread<CameraHeight>, R"("high")"},
        EnumCase{"Waist", R"("waist")", &reread<CameraHeight>,
                 "error: unknown variant `waist`, expected one of `ground`, `chest`, `eye`, "
                 "`high` at line 1 column 7"},
        EnumCase{"Final", R"("final")", &reread<Quality>, R"("final")"},
        // Two values: the list is "a or b", not "one of".
        EnumCase{"Preview", R"("preview")", &reread<Quality>,
                 "error: unknown variant `preview`, expected `draft` or `final` at line 1 "
                 "column 9"},
        EnumCase{"NumberInText", "3", &reread<Quality>, "error: expected value at line 1 column 1"},
        EnumCase{"NumberAsValue", "3", &reread_value<Quality>,
                 "error: invalid type: integer `3`, expected string or map"},
        EnumCase{"ObjectWithValue", R"({"pov": 1})", &reread<Framing>,
                 "error: invalid type: integer `1`, expected unit at line 1 column 9"}),
    [](const testing::TestParamInfo<EnumCase>& param) { return param.param.name; });

// The size is a RenderSize itself, so a row can give it as {width, height}. Poster and Plate rows
// are taller than wide, which would show up a swapped pair.
struct SizeCase {
    Aspect aspect;
    Quality quality;
    RenderSize size;
};

class AspectSize : public testing::TestWithParam<SizeCase> {};

// Checks the size against the row and, separately, that both sides are multiples of 16, so a new
// row with an unaligned size fails even if the table agrees with it.
TEST_P(AspectSize, IsTheTableValue) {
    const SizeCase& c = GetParam();
    RenderSize size = aspect_size(c.aspect, c.quality);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
    EXPECT_EQ(size.width % 16, 0u);
    // For Screen at Final quality, 1088 is 68 times 16 and passes; 1080 would leave a remainder of
    // 8 and fail here.
    EXPECT_EQ(size.height % 16, 0u);
}

// Each aspect has one Final and one Draft row, listed by hand, so a new aspect needs its own pair.
// Draft sides are four fifths of the Final ones, as with 1920 by 800 and 1536 by 640, except the
// Screen height: four fifths of 1088 is 870.4, while the table has 864, which is 54 times 16.
INSTANTIATE_TEST_SUITE_P(EveryShape, AspectSize,
                         testing::Values(SizeCase{Aspect::Cinema, Quality::Final, {1920, 800}},
                                         SizeCase{Aspect::Cinema, Quality::Draft, {1536, 640}},
                                         // 1088, not 1080.
                                         SizeCase{Aspect::Screen, Quality::Final, {1920, 1088}},
                                         SizeCase{Aspect::Screen, Quality::Draft, {1536, 864}},
                                         SizeCase{Aspect::Landscape, Quality::Final, {1920, 1280}},
                                         SizeCase{Aspect::Landscape, Quality::Draft, {1536, 1024}},
                                         SizeCase{Aspect::Poster, Quality::Final, {1280, 1920}},
                                         SizeCase{Aspect::Poster, Quality::Draft, {1024, 1536}},
                                         SizeCase{Aspect::Plate, Quality::Final, {1280, 1600}},
                                         SizeCase{Aspect::Plate, Quality::Draft, {1024, 1280}},
                                         SizeCase{Aspect::Square, Quality::Final, {1280, 1280}},
                                         SizeCase{Aspect::Square, Quality::Draft, {1024, 1024}}));

struct HeightCase {
    Scale scale;
    Framing framing;
    bool interior;
    float pct;
};

class PredictedHeight : public testing::TestWithParam<HeightCase> {};

// The floats are compared exactly, with no tolerance. That works because the expected values are
// whole numbers or halves, such as 52.5, which a float holds without rounding.
TEST_P(PredictedHeight, IsTheMeasuredValue) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(predict_height_pct(c.scale, c.framing, c.interior), c.pct);
}

// Covers the five scales twice, first with the interior flag off and then on. The height never
// falls as the scale grows, and it levels off at the top: Full and Dominant share 52.5 outdoors
// and 59 indoors.
INSTANTIATE_TEST_SUITE_P(
    WideEstablishing, PredictedHeight,
    testing::Values(HeightCase{Scale::Speck, Framing::WideEstablishing, false, 7},
                    HeightCase{Scale::Distant, Framing::WideEstablishing, false, 21},
                    HeightCase{Scale::Medium, Framing::WideEstablishing, false, 45},
                    HeightCase{Scale::Full, Framing::WideEstablishing, false, 52.5f},
                    HeightCase{Scale::Dominant, Framing::WideEstablishing, false, 52.5f},
                    HeightCase{Scale::Speck, Framing::WideEstablishing, true, 9},
                    // The one rung where indoors is lower.
                    HeightCase{Scale::Distant, Framing::WideEstablishing, true, 20},
                    HeightCase{Scale::Medium, Framing::WideEstablishing, true, 52.5f},
                    HeightCase{Scale::Full, Framing::WideEstablishing, true, 59},
                    HeightCase{Scale::Dominant, Framing::WideEstablishing, true, 59}));

// Closer framings ignore the scale and the interior flag.
INSTANTIATE_TEST_SUITE_P(
    CloserFramings, PredictedHeight,
    testing::Values(HeightCase{Scale::Speck, Framing::ThirdPerson, false, 82.5f},
                    HeightCase{Scale::Dominant, Framing::OverShoulder, true, 82.5f},
                    HeightCase{Scale::Dominant, Framing::Pov, false, 42.5f},
                    HeightCase{Scale::Speck, Framing::Pov, true, 42.5f},
                    HeightCase{Scale::Speck, Framing::CloseSingle, false, 90},
                    HeightCase{Scale::Speck, Framing::CloseSingle, true, 90},
                    HeightCase{Scale::Medium, Framing::CloseTwoShot, false, 90}));

}  // namespace
}  // namespace tolvane::promptkit
