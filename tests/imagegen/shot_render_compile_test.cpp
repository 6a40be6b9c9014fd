// A compiled shot made ready to render: the figure-height band of every
// framing, the facts read from the library, the tier, and each refusal in
// the order the checks run.

#include "imagegen/shot_render_compile.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "imagegen_fixture.hpp"
#include "infra/json/codec.hpp"
#include "promptkit_assets.hpp"

namespace tolvane::imagegen {
namespace {

using nlohmann::json;
using promptkit::Framing;
using promptkit::Scale;

// One row of the height table. The band depends on nothing else the test passes in, so a row needs
// no project, library or database.
struct BandCase {
    Framing framing;
    Scale scale;
    bool interior;
    float low, high;
};

// Outside wide shots, scale and interior must not matter: a third-person speck indoors and an
// over-shoulder full figure outdoors both give 70 to 95. For wide shots both count, so each scale
// appears twice, and Full and Dominant share their bands: 40 to 65 outdoors, 48 to 70 indoors.
TEST(ExpectedHeightBand, FollowsTheFramingAndForWideShotsScaleAndInterior) {
    const BandCase cases[] = {
        {Framing::ThirdPerson, Scale::Speck, true, 70, 95},
        {Framing::OverShoulder, Scale::Full, false, 70, 95},
        {Framing::Pov, Scale::Medium, true, 30, 55},
        {Framing::Pov, Scale::Medium, false, 30, 55},
        {Framing::CloseTwoShot, Scale::Distant, false, 80, 100},
        {Framing::CloseSingle, Scale::Dominant, true, 80, 100},
        {Framing::WideEstablishing, Scale::Speck, false, 4, 10},
        {Framing::WideEstablishing, Scale::Speck, true, 5, 13},
        {Framing::WideEstablishing, Scale::Distant, false, 14, 28},
        {Framing::WideEstablishing, Scale::Distant, true, 14, 26},
        {Framing::WideEstablishing, Scale::Medium, false, 28, 62},
        {Framing::WideEstablishing, Scale::Medium, true, 40, 65},
        {Framing::WideEstablishing, Scale::Full, false, 40, 65},
        {Framing::WideEstablishing, Scale::Full, true, 48, 70},
        {Framing::WideEstablishing, Scale::Dominant, false, 40, 65},
        {Framing::WideEstablishing, Scale::Dominant, true, 48, 70},
    };
    for (const BandCase& c : cases) {
        // The rows share one loop body, so the trace is what tells a reader which row failed.
        SCOPED_TRACE(tolvane::json::to_text(c.framing) + " " + tolvane::json::to_text(c.scale) +
                     (c.interior ? " interior" : " exterior"));
        const auto band = expected_height_band(c.framing, c.scale, c.interior);
        // Exact float comparison works here because the bounds are whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ(band.first, c.low);
        EXPECT_EQ(band.second, c.high);
    }
}

class CompileShotForRender : public ImagegenTest {
protected:
    // The base SetUp has to run first, since the planting below uses its project id and database.
    // No style bible is planted here, because the refusal test needs a project without one.
    void SetUp() override {
        ImagegenTest::SetUp();
        auto connection = db();
        plant_asset(connection, id, "yard", "location", R"({"terrain_noun":"a yard"})");
        // Only the hall carries the interior flag. The yard leaves it out and has to count as
        // exterior, which is what separates the two bands in the first test.
        plant_asset(connection, id, "hall", "location",
                    R"({"terrain_noun":"a hall","interior":true})");
        for (const char* character : {"ana", "bo", "cy"})
            plant_asset(connection, id, character, "character", R"({"garments":["a red cap"]})");
    }
    void style() { plant_style_bible(id); }
    // Builds a complete payload in which location, framing and cast size vary. The cast must be 0
    // to 3, the number of ids listed below. The location is not checked here, so an unknown id
    // reaches the library lookup.
    static std::string shot_json(std::string_view location,
                                 std::string_view framing = "wide_establishing", int cast = 3) {
        // Starting from an explicit array keeps an empty cast as [] in the payload; a default json
        // value would be written as null.
        json members = json::array();
        const char* ids[] = {"ana", "bo", "cy"};
        for (int i = 0; i < cast; ++i)
            members.push_back({{"character_id", ids[i]}, {"placement", "left"}});
        return json{{"location_id", location},   {"cast", members},
                    {"item_ids", json::array()}, {"beat", ""},
                    {"framing", framing},        {"subject_scale", "medium"},
                    {"camera_height", "eye"},    {"quality", "final"}}
            .dump();
    }
    // Leaving out the quality passes an empty tier, the case the tier test compares with Draft.
    Result<CompiledShotRender> compile(const std::string& shot,
                                       std::optional<storyboard::ComfyQuality> quality = {}) {
        auto connection = db();
        return compile_shot_for_render(connection, id, shot, quality);
    }
};

TEST_F(CompileShotForRender, ReportsLabelsCastAndTheBandOfTheLocationsInteriorFlag) {
    style();
    const auto outdoors = value_of(compile(shot_json("yard")));
    EXPECT_EQ(outdoors.framing, "wide_establishing");
    EXPECT_EQ(outdoors.scale, "medium");
    EXPECT_EQ(outdoors.cast_size, 3U);
    EXPECT_EQ(outdoors.height_band, std::make_pair(28.0f, 62.0f));
    EXPECT_NE(outdoors.compiled.prompt.find("a yard"), std::string::npos)
        << outdoors.compiled.prompt;

    // Only the location differs from the outdoor shot, so the move from 28–62 to 40–65 must come
    // from the hall's interior flag.
    EXPECT_EQ(value_of(compile(shot_json("hall"))).height_band, std::make_pair(40.0f, 65.0f));
    // A point-of-view shot in the same interior hall keeps 30–55, as that framing ignores the
    // flag. The cast of one shows that the size is counted from the payload.
    const auto pov = value_of(compile(shot_json("hall", "pov", 1)));
    EXPECT_EQ(pov.framing, "pov");
    EXPECT_EQ(pov.cast_size, 1U);
    EXPECT_EQ(pov.height_band, std::make_pair(30.0f, 55.0f));
}

TEST_F(CompileShotForRender, RendersFinalOnlyWhenTheTierSaysSo) {
    style();
    // The payload's own "final" does not count.
    EXPECT_TRUE(value_of(compile(shot_json("yard"))).compiled.turbo);
    EXPECT_TRUE(
        value_of(compile(shot_json("yard"), storyboard::ComfyQuality::Draft)).compiled.turbo);
    // Turbo goes off for an explicit Final alone; no tier and Draft both leave it on, although
    // every payload here says "final".
    EXPECT_FALSE(
        value_of(compile(shot_json("yard"), storyboard::ComfyQuality::Final)).compiled.turbo);
}

// Each step removes the cause of the refusal before it, so the next check in line is the one that
// answers. The parse error is matched by its beginning, since what follows is the parser's own
// text.
TEST_F(CompileShotForRender, RefusesInTheOrderOfItsChecks) {
    // Without a style bible an unreadable payload is still what is reported.
    EXPECT_EQ(error_of(compile("{"))
                  .rfind("Invalid input: this shot's structured data could not be read: ", 0),
              0U);
    EXPECT_EQ(error_of(compile(shot_json("yard"))),
              "Invalid input: this project has no style bible yet — set one in Storyboard → Style "
              "bible before rendering a compiled shot");
    style();
    // The payload parses and the style bible is now there, so the location lookup is reached and
    // names the id it could not find.
    EXPECT_EQ(error_of(compile(shot_json("gone"))),
              "Invalid input: no location in the library with id `gone`");
}

}  // namespace
}  // namespace tolvane::imagegen
