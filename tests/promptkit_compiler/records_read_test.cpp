// The structured records as the library reads them: shots from the
// interface's text, asset payloads where every field may be missing, both
// in object and in array form, written back in declaration order; and the
// reader's exact texts for what is refused.

#include <gtest/gtest.h>

#include <expected>
#include <ostream>
#include <string>
#include <string_view>

#include "infra/json/codec.hpp"
#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/item.hpp"
#include "promptkit_compiler/location.hpp"
#include "promptkit_compiler/shot.hpp"
#include "promptkit_compiler/style_presets.hpp"

namespace tolvane::promptkit {
namespace {

// Reads with the library's reader and writes the record back, or gives the
// reader's error.
template <auto Read>
std::string reread(std::string_view text) {
    // The reader is a template argument, so each instantiation is an ordinary function with the
    // same signature and fits the plain pointer in `ReadCase`, although the readers return
    // different record types.
    auto value = Read(text);
    // The prefix keeps a refusal from being mistaken for a written record, and lets one string
    // comparison cover both outcomes.
    if (!value) return "error: " + value.error().display();
    return json::to_text(*value);
}

// One row for any of the record types; `read` decides which reader the text goes through.
struct ReadCase {
    std::string name;
    std::string text;
    std::string (*read)(std::string_view);
    std::string expected;  // empty: the text itself
};

// Shows the input next to the name, because the expected errors contain column numbers that can
// only be checked against the text.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name << " " << c.text;
}

class Reader : public testing::TestWithParam<ReadCase> {};

// An empty `expected` demands a lossless round trip: the text must already be in the written form,
// with declaration order, no spaces and the nulls spelled out. Rows in array form or with keys
// left out therefore have to state their result.
TEST_P(Reader, GivesTheWrittenFormOrTheReadersText) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(c.read(c.text), c.expected.empty() ? c.text : c.expected);
}

// Plain function pointers fixed at compile time, so the tables can name a reader in one word.
constexpr auto SHOT = &reread<&read_shot>;
constexpr auto CHARACTER = &reread<&read_character>;
constexpr auto LOCATION = &reread<&read_location>;
constexpr auto ITEM = &reread<&read_item>;

// Every field filled, with the largest seed the record holds.
constexpr std::string_view FULL_SHOT =
    R"({"location_id":"l1","cast":[{"character_id":"c1","placement":"together","pose":"stepped forward"},{"character_id":"c2","placement":"right","pose":null}],"item_ids":["i1","i1"],"beat":"she has just stepped forward","framing":"third_person","subject_scale":"distant","camera_height":"high","quality":"final","aspect":"plate","seed":18446744073709551615})";

// What the short form below turns into: the two absent optional values, aspect and seed, are
// written out as null instead of being left out.
constexpr std::string_view MINIMAL_SHOT_WRITTEN =
    R"({"location_id":"loc","cast":[],"item_ids":[],"beat":"b","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"draft","aspect":null,"seed":null})";

// The smallest object accepted as a shot. `shot_without` edits this text by searching it, so it
// has to stay free of spaces around the colons and of commas inside values.
constexpr std::string_view MINIMAL_SHOT =
    R"({"location_id":"loc","cast":[],"item_ids":[],"beat":"b","framing":"pov",)"
    R"("subject_scale":"medium","camera_height":"eye","quality":"draft"})";

// Cuts one key with its value out of the minimal shot. The key must be in the text and must not be
// the last one, "quality", since only a comma after the value is removed. For "beat" the cut is
// `"beat":"b",`, 11 of 137 bytes, which leaves 126: the column of the closing brace, where the
// missing field is reported.
std::string shot_without(std::string_view key) {
    std::string text(MINIMAL_SHOT);
    std::string field = "\"" + std::string(key) + "\":";
    std::size_t at = text.find(field);
    // The value ends at the first comma or closing brace after the colon, which holds for plain
    // strings and empty lists but not for a list of several elements.
    std::size_t end = text.find_first_of(",}", text.find(':', at) + 1);
    // Taking the comma along keeps the remaining text valid JSON, so the reader complains about
    // the missing field and not about the syntax.
    if (text[end] == ',') ++end;
    return text.erase(at, end - at);
}

// The seed is pasted in raw, without quotes, so a row can try a negative number, a fraction or a
// quoted string. The text before it is 144 bytes long, so the error column is 144 plus the length
// of the seed: 146 for "-1", 147 for "1.5".
std::string shot_with_seed(std::string_view seed) {
    return R"({"location_id":"loc","cast":[],"item_ids":[],"beat":"b","framing":"pov",)"
           R"("subject_scale":"medium","camera_height":"eye","quality":"draft","seed":)" +
           std::string(seed) + "}";
}

// The two forms differ in strictness. An object may omit aspect and seed, and unknown keys such as
// "title" are ignored, while an array must carry all ten values, with null for the absent ones;
// cast members likewise need their pose in array form. Errors surface in reading order: in
// `BeatTwice` the duplicate is reported at the second key, before the missing fields are noticed.
// A missing field is reported at the closing brace of its own object, so a missing placement
// points into the cast. The column in `TrailingText` depends on the length of `FULL_SHOT` and
// moves with it.
INSTANTIATE_TEST_SUITE_P(
    Shots, Reader,
    testing::Values(
        ReadCase{"EveryField", std::string(FULL_SHOT), SHOT, {}},
        ReadCase{"WithoutAspectAndSeed", std::string(MINIMAL_SHOT), SHOT,
                 std::string(MINIMAL_SHOT_WRITTEN)},
        ReadCase{
            "AspectAndSeedNull",
            R"({"location_id":"loc","cast":[],"item_ids":[],"beat":"b","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"draft","aspect":null,"seed":null,"title":"ignored"})",
            SHOT, std::string(MINIMAL_SHOT_WRITTEN)},
        ReadCase{"ArrayOfTen",
                 R"( ["loc", [], [], "b", "pov", "medium", "eye", "draft", null, null] )", SHOT,
                 std::string(MINIMAL_SHOT_WRITTEN)},
        ReadCase{
            "CastMemberAsArray",
            R"(["l", [["c1", "left", null]], [], "", "pov", "medium", "eye", "draft", "square", 7])",
            SHOT,
            R"({"location_id":"l","cast":[{"character_id":"c1","placement":"left","pose":null}],"item_ids":[],"beat":"","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"draft","aspect":"square","seed":7})"},
        ReadCase{"ArrayWithoutTheOptionalValues",
                 R"(["loc", [], [], "b", "pov", "medium", "eye", "draft"])", SHOT,
                 "error: invalid length 8, expected struct Shot with 10 elements at line 1 "
                 "column 53"},
        ReadCase{"CastMemberArrayWithoutPose",
                 R"(["l", [["c1", "left"]], [], "", "pov", "medium", "eye", "draft", null, null])",
                 SHOT,
                 "error: invalid length 2, expected struct CastMember with 3 elements at line 1 "
                 "column 21"},
        ReadCase{"BeatMissing", shot_without("beat"), SHOT,
                 "error: missing field `beat` at line 1 column 126"},
        // The first missing key in declaration order is the one reported.
        ReadCase{"EverythingMissing", "{}", SHOT,
                 "error: missing field `location_id` at line 1 column 2"},
        ReadCase{
            "PlacementMissing",
            R"({"location_id":"l","cast":[{"character_id":"c1"}],"item_ids":[],"beat":"","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"draft"})",
            SHOT, "error: missing field `placement` at line 1 column 48"},
        ReadCase{
            "PlacementCenter",
            R"({"location_id":"l","cast":[{"character_id":"c1","placement":"center"}],"item_ids":[],"beat":"","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"draft"})",
            SHOT,
            "error: unknown variant `center`, expected one of `left`, `right`, `centre`, "
            "`together` at line 1 column 68"},
        ReadCase{
            "QualityUnknown",
            R"({"location_id":"l","cast":[],"item_ids":[],"beat":"","framing":"pov","subject_scale":"medium","camera_height":"eye","quality":"best"})",
            SHOT,
            "error: unknown variant `best`, expected `draft` or `final` at line 1 column 132"},
        ReadCase{"BeatTwice", R"({"location_id":"l","beat":"a","beat":"b"})", SHOT,
                 "error: duplicate field `beat` at line 1 column 36"},
        ReadCase{"NotARecord", R"("x")", SHOT,
                 "error: invalid type: string \"x\", expected struct Shot at line 1 column 3"},
        ReadCase{"CastNotAList", R"({"location_id":"l","cast":3})", SHOT,
                 "error: invalid type: integer `3`, expected a sequence at line 1 column 27"},
        ReadCase{
            "CastMemberNotARecord", R"({"location_id":"l","cast":[3]})", SHOT,
            "error: invalid type: integer `3`, expected struct CastMember at line 1 column 28"},
        ReadCase{"BeatNotText", R"({"location_id":"l","cast":[],"item_ids":[],"beat":1})", SHOT,
                 "error: invalid type: integer `1`, expected a string at line 1 column 51"},
        ReadCase{"TrailingText", std::string(FULL_SHOT) + " x", SHOT,
                 "error: trailing characters at line 1 column 353"},
        // A seed is an unsigned 64-bit number: what it cannot hold is refused, never wrapped.
        ReadCase{"SeedPastTheLargest", shot_with_seed("18446744073709551616"), SHOT,
                 "error: invalid type: floating point `1.8446744073709552e19`, expected u64 at "
                 "line 1 column 164"},
        ReadCase{"SeedNegative", shot_with_seed("-1"), SHOT,
                 "error: invalid value: integer `-1`, expected u64 at line 1 column 146"},
        ReadCase{"SeedFractional", shot_with_seed("1.5"), SHOT,
                 "error: invalid type: floating point `1.5`, expected u64 at line 1 column 147"},
        ReadCase{"SeedText", shot_with_seed(R"("42")"), SHOT,
                 "error: invalid type: string \"42\", expected u64 at line 1 column 148"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// The distance signature is the one optional field left out when absent; build, held_prop and
// ref_image are written as null. Adding `"distance_signature":null` here would fail the
// comparison.
constexpr std::string_view EMPTY_CHARACTER =
    R"({"id":"","name":"","age_markers":"","build":null,"hair":"","garments":[],"held_prop":null,"sheet_angles":[],"ref_image":null})";

// The angle "back" stands twice on purpose: a repeated list entry has to survive the round trip
// unchanged.
constexpr std::string_view FULL_CHARACTER =
    R"({"id":"c1","name":"Elder Rowan","age_markers":"gaunt and deeply lined","build":"lean","hair":"long silver hair","garments":["a deep indigo robe","a rope belt"],"held_prop":"a wooden staff","distance_signature":{"colour_block":"a speck of indigo","accent":"a dot of red","prop":null,"silhouette":"tall"},"sheet_angles":["front","back","back","face_close_up"],"ref_image":"img-7"})";

// The tail of the error for an unknown angle, listing the accepted spellings. Adding an angle or
// changing their order changes this text.
constexpr std::string_view ANGLES =
    "expected one of `front`, `three_quarter`, `side`, `back`, `face_close_up`";

// Here an array may stop early and the rest takes its defaults, unlike a shot. Absent, null and
// empty are kept apart: a missing or null build is written as null, but an empty string in the
// array stays an empty string. Null is accepted only where the field is optional in that sense:
// hair refuses it, and so does the distance signature, although that one may be absent. An empty
// signature object is present and is written with its own defaults. An angle that is not text
// gives the general "expected value" and not a type error.
INSTANTIATE_TEST_SUITE_P(
    Characters, Reader,
    testing::Values(
        ReadCase{"Empty", " {} ", CHARACTER, std::string(EMPTY_CHARACTER)},
        ReadCase{"EveryField", std::string(FULL_CHARACTER), CHARACTER, {}},
        ReadCase{
            "ArrayStoppingAfterGarments",
            R"(["c1", "Ana", "", "", "short black hair", ["a coat"]])", CHARACTER,
            R"({"id":"c1","name":"Ana","age_markers":"","build":"","hair":"short black hair","garments":["a coat"],"held_prop":null,"sheet_angles":[],"ref_image":null})"},
        ReadCase{"BuildNullAndExtraKey", R"({"build":null,"label":"from the form"})", CHARACTER,
                 std::string(EMPTY_CHARACTER)},
        ReadCase{
            "EmptySignature", R"({"distance_signature":{}})", CHARACTER,
            R"({"id":"","name":"","age_markers":"","build":null,"hair":"","garments":[],"held_prop":null,"distance_signature":{"colour_block":"","accent":"","prop":null,"silhouette":null},"sheet_angles":[],"ref_image":null})"},
        ReadCase{
            "SignatureNull", R"({"distance_signature":null})", CHARACTER,
            "error: invalid type: null, expected struct DistanceSignature at line 1 column 26"},
        ReadCase{"HairNull", R"({"hair":null})", CHARACTER,
                 "error: invalid type: null, expected a string at line 1 column 12"},
        ReadCase{"GarmentsNotAList", R"({"garments":"a coat"})", CHARACTER,
                 "error: invalid type: string \"a coat\", expected a sequence at line 1 column 20"},
        ReadCase{"AngleCapitalised", R"({"sheet_angles":["Back"]})", CHARACTER,
                 "error: unknown variant `Back`, " + std::string(ANGLES) + " at line 1 column 23"},
        ReadCase{"AngleNotText", R"({"sheet_angles":[1]})", CHARACTER,
                 "error: expected value at line 1 column 18"},
        ReadCase{"NotARecord", "true", CHARACTER,
                 "error: invalid type: boolean `true`, expected struct Character at line 1 column "
                 "4"},
        ReadCase{"NotJson", "{name}", CHARACTER, "error: key must be a string at line 1 column 2"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// Two defaults are not blank: lit_fraction starts as "some" and interior as false.
constexpr std::string_view EMPTY_LOCATION =
    R"({"id":"","name":"","terrain_noun":"","architecture":[],"props":[],"lit_fraction":"some","light":"","palette":"","recession":null,"repoussoir":null,"plate_image":null,"interior":false})";

INSTANTIATE_TEST_SUITE_P(
    Locations, Reader,
    testing::Values(
        ReadCase{"Empty", "{}", LOCATION, std::string(EMPTY_LOCATION)},
        ReadCase{
            "EveryField",
            R"({"id":"l1","name":"Harbour","terrain_noun":"open jade-green stone ground","architecture":["a sea wall","two cranes"],"props":["nets"],"lit_fraction":"minority","light":"one lamp on the quay","palette":"quay stone grey","recession":"five bollards, each smaller","repoussoir":"a dark hull at the left edge","plate_image":"img-2","interior":true})",
            LOCATION,
            {}},
        ReadCase{
            "ArrayStoppingAfterLitFraction", R"(["l1", "Hall", "stone floor", [], [], "most"])",
            LOCATION,
            R"({"id":"l1","name":"Hall","terrain_noun":"stone floor","architecture":[],"props":[],"lit_fraction":"most","light":"","palette":"","recession":null,"repoussoir":null,"plate_image":null,"interior":false})"},
        ReadCase{
            "LitFractionAsObject", R"({"lit_fraction":{"minority":null}})", LOCATION,
            R"({"id":"","name":"","terrain_noun":"","architecture":[],"props":[],"lit_fraction":"minority","light":"","palette":"","recession":null,"repoussoir":null,"plate_image":null,"interior":false})"},
        ReadCase{"LitFractionUnknown", R"({"lit_fraction":"half"})", LOCATION,
                 "error: unknown variant `half`, expected one of `most`, `some`, `minority` at "
                 "line 1 column 22"},
        ReadCase{"LitFractionNull", R"({"lit_fraction":null})", LOCATION,
                 "error: expected value at line 1 column 17"},
        ReadCase{"InteriorNull", R"({"interior":null})", LOCATION,
                 "error: invalid type: null, expected a boolean at line 1 column 16"},
        ReadCase{"TerrainNounTwice", "{\"terrain_noun\":\"a\",\n \"terrain_noun\":\"b\"}", LOCATION,
                 "error: duplicate field `terrain_noun` at line 2 column 15"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// An item's array may be short but not long. With four fields the reader stops before the fifth
// value, so the error is "trailing characters" at column 30, where the 5 stands, and not an
// invalid length. A missing description becomes an empty string, yet a null one is refused;
// ref_image takes null because it is optional.
INSTANTIATE_TEST_SUITE_P(
    Items, Reader,
    testing::Values(
        ReadCase{"Empty", "{}", ITEM, R"({"id":"","name":"","description":"","ref_image":null})"},
        ReadCase{
            "EveryField",
            R"({"id":"i1","name":"Lantern","description":"a brass lantern hung from a pole","ref_image":"img-3"})",
            ITEM,
            {}},
        ReadCase{"ArrayOfTwo", R"(["i1", "Lantern"])", ITEM,
                 R"({"id":"i1","name":"Lantern","description":"","ref_image":null})"},
        ReadCase{"ArrayTooLong", R"(["i1", "Lantern", "d", null, 5])", ITEM,
                 "error: trailing characters at line 1 column 30"},
        ReadCase{"DescriptionNull", R"({"description":null})", ITEM,
                 "error: invalid type: null, expected a string at line 1 column 19"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST(StylePresets, FillOnlyTheMediumAndTheAspect) {
    StyleBible manga = preset_shonen_manga();
    StyleBible concept_art = preset_cinematic_concept_art();
    // The lengths stand in for the full medium texts, so an edit that adds or drops a byte is
    // noticed without repeating the wording here. A replacement of equal length would pass.
    EXPECT_EQ(manga.medium.size(), 171u);
    EXPECT_EQ(concept_art.medium.size(), 183u);
    EXPECT_EQ(manga.aspect, Aspect::Screen);
    EXPECT_EQ(concept_art.aspect, Aspect::Cinema);
    for (const StyleBible& preset : {manga, concept_art}) {
        EXPECT_EQ(preset.palette, "");
        EXPECT_EQ(preset.light_logic, "");
        // The line has to be absent, not just empty: `style_head` would add an empty line to the
        // head as a further part.
        EXPECT_FALSE(preset.line.has_value());
        // Requires plain ASCII, so the sizes above count characters as well as bytes. The cast
        // matters where `char` is signed: a byte such as 0xE2 would be negative there and would
        // pass the comparison unnoticed.
        for (char c : preset.medium) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    }
}

}  // namespace
}  // namespace tolvane::promptkit
