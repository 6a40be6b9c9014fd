// The three reference-sheet compilers: the worked examples as golden
// prompts, then the required fields, the angle lists, the identity phrase,
// the prop cap of a plate and the sizes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "infra/json/codec.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/reference_sheets.hpp"
#include "promptkit_compiler/style_presets.hpp"

namespace tolvane::promptkit {
namespace {

// Builds small character, location and item records by hand, compiles them into sheet or plate
// prompts, and compares the text, sizes and findings with fixed expectations. Two presets feed the
// golden prompts, while the other cases use the short plain_style, so that preset wording matters
// to the goldens alone. Success and failure are folded into one string by outcome, which lets a
// table row expect either. Golden rows are compiled while the test parameters are generated;
// SheetCase rows hold a function that compiles inside the test body.
constexpr const char* ROWAN_SHEET =
    "colour illustration on paper with black ink linework and flat cell-shaded colours, bold "
    "clean outlines in the manner of classic 1980s-1990s shonen manga, minimal gradients, "
    "turnaround character reference sheet, the same character repeated in a row against a "
    "flat neutral pale grey background, even flat lighting with no cast shadows and no "
    "directional key, full figure visible head to foot in each pose, consistent height and "
    "proportions across every pose, no scenery and no background objects, shown in 4 poses "
    "left to right: three-quarter front view, then front view, then side profile view, then "
    "back view, Elder Rowan, gaunt and deeply lined, lean, long-limbed, long silver hair and "
    "a long braided silver beard, a deep indigo robe with gold trim, holding a wooden staff "
    "wrapped in green vines";
// Pins the part order of a plate: style head, terrain, architecture, props, light, palette,
// recession, repoussoir, then the fixed closing text. The location's name appears nowhere in it.
// Split literals are joined end to end, so a piece must keep the space before its break.
constexpr const char* VAULT_PLATE =
    "production concept painting for film, digital painting over a tonal underpainting with "
    "hard drawn ink linework laid on top, coarse canvas tooth and speckled grain over the "
    "whole frame, a colossal underground hall carved beneath the world, rows of squared "
    "jade-green stone columns receding into darkness, a wet flagstone floor holding "
    "reflections, narrow openings far overhead letting down pale shafts of misty light, stone "
    "jade-green, light shafts pale grey-white, the nearest column cut off by the frame edge, "
    "the sixth the width of a hand, the twelfth a pencil-thin stripe, at least fourteen "
    "countable before they merge into grey, the left third of the frame taken by the nearest "
    "column in flat unlit jade-black silhouette, running off both the top and bottom edges, "
    "deep focus, everything sharp, no blur and no bokeh, an empty place with no people in it, "
    "no figures, deserted";
// Ends with the item's description; the item's name is not in the text. Unlike the character sheet
// it counts views instead of poses and rules out hands and people.
constexpr const char* MONOLITH_SHEET =
    "colour illustration on paper with black ink linework and flat cell-shaded colours, bold "
    "clean outlines in the manner of classic 1980s-1990s shonen manga, minimal gradients, "
    "prop reference sheet, the same single object repeated in a row against a flat neutral "
    "pale grey background, even flat lighting with no cast shadows and no directional key, no "
    "scenery and no background objects, no hands and no people, shown in 4 views left to "
    "right: three-quarter front view, then front view, then side profile view, then back "
    "view, a tall crystal monolith with a sapphire-blue inner glow, shards heaped at its base";

// Fills the identity fields so that the golden prompt shows their order: name, age markers, build,
// hair, garments, then the prop after the word `holding`. The angle list stays at its default,
// which yields the four poses of the expected text.
Character rowan() {
    Character c;
    c.name = "Elder Rowan";
    c.age_markers = "gaunt and deeply lined";
    c.build = "lean, long-limbed";
    c.hair = "long silver hair and a long braided silver beard";
    c.garments = {"a deep indigo robe with gold trim"};
    c.held_prop = "a wooden staff wrapped in green vines";
    return c;
}

// Sets its own light and palette, so the golden prompt shows the location's words where a location
// without them would take the style's. Its single prop lies below the smallest cap tested here, 3,
// so no warning is due.
Location vault() {
    Location l;
    l.name = "Vault of Echoes";
    l.terrain_noun = "a colossal underground hall carved beneath the world";
    l.architecture = {"rows of squared jade-green stone columns receding into darkness"};
    l.props = {"a wet flagstone floor holding reflections"};
    l.light = "narrow openings far overhead letting down pale shafts of misty light";
    l.palette = "stone jade-green, light shafts pale grey-white";
    l.recession =
        "the nearest column cut off by the frame edge, the sixth the width of a hand, the twelfth "
        "a pencil-thin stripe, at least fourteen countable before they merge into grey";
    l.repoussoir =
        "the left third of the frame taken by the nearest column in flat unlit jade-black "
        "silhouette, running off both the top and bottom edges";
    return l;
}

Item monolith() {
    Item i;
    i.name = "The Crucible Stone";
    i.description =
        "a tall crystal monolith with a sapphire-blue inner glow, shards heaped at its base";
    return i;
}

// Only the prompt survives on success; warnings and sizes are dropped, so a test that needs those
// must keep the compiled value itself.
std::string outcome(const std::expected<Compiled, Error>& compiled) {
    if (!compiled) return "error: " + display(compiled.error());
    return compiled->prompt;
}

// Stores a finished result instead of a record, because the three compilers take different
// argument types and could not otherwise share one test body. Only the size varies by row; the
// settings common to the sheets are written into the test.
struct Golden {
    std::string name;
    std::expected<Compiled, Error> compiled;
    std::string prompt;
    std::uint32_t width;
    std::uint32_t height;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const Golden& c, std::ostream* out) {
    *out << c.name;
}

class WorkedExample : public testing::TestWithParam<Golden> {};

TEST_P(WorkedExample, GivesTheMeasuredPrompt) {
    const Golden& c = GetParam();
    // Has to be a fatal check: the lines below dereference the result, which is undefined
    // behaviour when it holds an error. The streamed message is evaluated on failure only, so
    // error() is not called on a success.
    ASSERT_TRUE(c.compiled) << display(c.compiled.error());
    EXPECT_EQ(c.compiled->prompt, c.prompt);
    EXPECT_EQ(c.compiled->width, c.width);
    EXPECT_EQ(c.compiled->height, c.height);
    EXPECT_EQ(c.compiled->steps, 20u);
    EXPECT_EQ(c.compiled->guidance, 3.5F);
    EXPECT_FALSE(c.compiled->turbo);
    EXPECT_FALSE(c.compiled->seed);
    EXPECT_TRUE(c.compiled->refs.empty());
    EXPECT_TRUE(c.compiled->warnings.empty()) << json::to_text(c.compiled->warnings);
}

// The compile calls run when GoogleTest expands the parameters, before any test body, so an
// exception thrown there would not be tied to a named test. The last argument turns each row's
// name into the test suffix, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sheets, WorkedExample,
    testing::Values(Golden{"CharacterSheet",
                           compile_character_sheet(rowan(), preset_shonen_manga()), ROWAN_SHEET,
                           1536, 1024},
                    Golden{"LocationPlate",
                           compile_location_plate(vault(), preset_cinematic_concept_art()),
                           VAULT_PLATE, 1920, 800},
                    Golden{"PropSheet", compile_prop_sheet(monolith(), preset_shonen_manga()),
                           MONOLITH_SHEET, 1536, 1024}),
    [](const auto& param_info) { return param_info.param.name; });

// Initialised by position: medium, palette, light, line, aspect. The first three are all text, so
// swapping them would still build. Poster is chosen because it changes a plate's size but not a
// sheet's, which lets the tests tell the two apart.
StyleBible plain_style() {
    return {"ink wash", "indigo and rust", "one lamp, the corners dark", std::nullopt,
            Aspect::Poster};
}

// Everything after the style head and the fixed sheet text.
std::string tail_after(const std::string& prompt, const std::string& marker) {
    // The first match counts, and the returned text begins with the marker itself, so expected
    // strings start with `shown in` or the name.
    auto at = prompt.find(marker);
    // A missing marker returns the whole prompt with a note in front, so a compile error or
    // changed wording is readable in the failed comparison.
    return at == std::string::npos ? "marker missing: " + prompt : prompt.substr(at);
}

// run is a plain function pointer, so the lambdas in the table may not capture; each builds its
// character from scratch or from rowan().
struct SheetCase {
    std::string name;
    std::string (*run)();
    std::string expected;
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

class SheetOutcome : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetOutcome, IsAsExpected) {
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

// No name generator is given, so the tests are numbered by position and the row's name shows only
// through PrintTo. Inserting a row shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    Character, SheetOutcome,
    testing::Values(
        // The name is checked first, before the empty garments.
        SheetCase{"BlankNameFailsFirst",
                  [] {
                      Character c;
                      // Three spaces count as missing: the check looks for visible text, not just
                      // a non-empty string.
                      c.name = "   ";
                      return outcome(compile_character_sheet(c, plain_style()));
                  },
                  "error: Character is missing required field `name`"},
        SheetCase{"NoGarments",
                  [] {
                      Character c;
                      c.name = "Ana";
                      return outcome(compile_character_sheet(c, plain_style()));
                  },
                  "error: Character is missing required field `garments`"},
        // A blank garment entry still counts as one.
        SheetCase{"BlankGarmentCounts",
                  [] {
                      Character c;
                      c.name = "Ana";
                      // The garment check counts entries and does not look at their text, unlike
                      // the name check. The whole prompt is expected here, so this row also pins
                      // the fixed sheet wording without a preset.
                      c.garments = {" "};
                      return outcome(compile_character_sheet(c, plain_style()));
                  },
                  "ink wash, turnaround character reference sheet, the same character repeated "
                  "in a row against a flat neutral pale grey background, even flat lighting with "
                  "no cast shadows and no directional key, full figure visible head to foot in "
                  "each pose, consistent height and proportions across every pose, no scenery "
                  "and no background objects, shown in 4 poses left to right: three-quarter "
                  "front view, then front view, then side profile view, then back view, Ana,"},
        SheetCase{"OneCloseUpAngle",
                  [] {
                      Character c = rowan();
                      // Replaces the default four angles. The count in the text is the length of
                      // the list, and with one entry no `then` is written.
                      c.sheet_angles = {SheetAngle::FaceCloseUp};
                      return tail_after(outcome(compile_character_sheet(c, plain_style())),
                                        "shown in");
                  },
                  "shown in 1 poses left to right: a close-up of the face, Elder Rowan, gaunt "
                  "and deeply lined, lean, long-limbed, long silver hair and a long braided "
                  "silver beard, a deep indigo robe with gold trim, holding a wooden staff "
                  "wrapped in green vines"},
        // Duplicates stay and the list has no upper limit.
        SheetCase{"RepeatedAngles",
                  [] {
                      Character c;
                      c.name = "Kit";
                      c.garments = {"a red cap"};
                      // Five entries give `5 poses`, with the repeated back view counted twice and
                      // the order taken from the list instead of being sorted.
                      c.sheet_angles = {SheetAngle::Back, SheetAngle::Back, SheetAngle::Side,
                                        SheetAngle::Front, SheetAngle::ThreeQuarter};
                      return tail_after(outcome(compile_character_sheet(c, plain_style())),
                                        "shown in");
                  },
                  "shown in 5 poses left to right: back view, then back view, then side profile "
                  "view, then front view, then three-quarter front view, Kit, a red cap"},
        SheetCase{"IdentityWithoutBuildOrProp",
                  [] {
                      Character c;
                      c.name = "Mira";
                      c.age_markers = "A";
                      // Build, hair and held prop stay empty and leave no stray commas between the
                      // parts. Two garments are joined by `and`, not by a comma.
                      c.garments = {"G1", "G2"};
                      return tail_after(outcome(compile_character_sheet(c, plain_style())), "Mira");
                  },
                  "Mira, A, G1 and G2"},
        // The lint error carries only the blocking finding, not the age's warning.
        SheetCase{"BlockingHairFinding",
                  [] {
                      Character c = rowan();
                      // Two findings are set up on purpose, a warning in the age and a block in
                      // the hair. The expected count of 1 shows that the warning is left out of
                      // the error.
                      c.age_markers = "a man of 70";
                      c.hair = "a black band across the lower half";
                      auto compiled = compile_character_sheet(c, plain_style());
                      // Spelled as std::string because the lambda's return type is deduced: a bare
                      // literal would conflict with the string returned below.
                      if (compiled) return std::string("compiled");
                      // std::get throws if the error is not a lint error, so another kind of
                      // failure cannot pass unnoticed. The rule is written as JSON text, hence the
                      // quotes in the expected string.
                      return json::to_text(std::get<Lint>(compiled.error()).diagnostics.size()) +
                             " " +
                             json::to_text(std::get<Lint>(compiled.error()).diagnostics[0].rule);
                  },
                  "1 \"value_bound_to_region\""}));

TEST(CharacterSheet, StyleWithoutLineOpensWithTheMedium) {
    auto compiled = compile_character_sheet(rowan(), plain_style());
    ASSERT_TRUE(compiled);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // `starts with`.
    EXPECT_EQ(compiled->prompt.rfind("ink wash, turnaround character reference sheet", 0), 0u);
    // A poster style changes the plate, never the sheet.
    EXPECT_EQ(compiled->width, 1536u);
    EXPECT_EQ(compiled->height, 1024u);
    // A copy with a line set shows where that part goes: after the medium and before the sheet
    // text.
    StyleBible lined = plain_style();
    lined.line = "hard brush line";
    EXPECT_EQ(outcome(compile_character_sheet(rowan(), lined))
                  .rfind("ink wash, hard brush line, turnaround", 0),
              0u);
}

// Sets the terrain noun, the one field these tests show to be required, and leaves light, palette
// and recession empty. A count of 0 gives a location without props that still compiles.
Location with_props(std::size_t count, LitFraction lit) {
    Location l;
    l.terrain_noun = "a wide salt flat";
    l.lit_fraction = lit;
    // Numbering starts at 1, so a prop's number is also its rank, and `kept` can be compared with
    // it directly.
    for (std::size_t i = 1; i <= count; ++i) l.props.push_back("prop " + std::to_string(i));
    return l;
}

struct CapCase {
    std::size_t props;
    LitFraction lit;
    std::size_t kept;
    std::string matched;  // empty: no warning
    std::string message;
};

class PlatePropCap : public testing::TestWithParam<CapCase> {};

TEST_P(PlatePropCap, KeepsTheFirstAndWarnsAboutTheRest) {
    const CapCase& c = GetParam();
    auto compiled = compile_location_plate(with_props(c.props, c.lit), plain_style());
    ASSERT_TRUE(compiled) << display(compiled.error());
    for (std::size_t i = 1; i <= c.props; ++i) {
        // The comma closes the number, so that `prop 1` would not match inside `prop 10`. It
        // relies on another part following the last kept prop; here the style's light does.
        const bool present =
            compiled->prompt.find("prop " + std::to_string(i) + ",") != std::string::npos;
        // Compares both ways: with 7 props and 3 kept, props 1 to 3 must be found and 4 to 7 must
        // be absent.
        EXPECT_EQ(present, i <= c.kept) << "prop " << i;
    }
    if (c.matched.empty()) {
        EXPECT_TRUE(compiled->warnings.empty());
        return;
    }
    // Guards the index below, and shows that dropping several props gives one warning that lists
    // them together.
    ASSERT_EQ(compiled->warnings.size(), 1u);
    const Diagnostic& warning = compiled->warnings[0];
    // The cap warning shares this rule with other findings, so the field `props` is what
    // identifies it.
    EXPECT_EQ(warning.rule, Rule::QualityAdjective);
    EXPECT_EQ(warning.severity, Severity::Warn);
    EXPECT_EQ(warning.field, "props");
    EXPECT_EQ(warning.matched, c.matched);
    EXPECT_EQ(warning.message, c.message);
    EXPECT_EQ(warning.suggestion,
              "Raise the lit fraction, or drop props until they all sit inside the lit zone.");
}

// Caps are 3, 5 and 8 from Minority to Most. Five props under Some sit exactly on the cap and give
// no warning; six give one with 6 - 5 = 1 dropped. The 7-prop row drops 7 - 3 = 4 and names them
// in list order.
INSTANTIATE_TEST_SUITE_P(
    Caps, PlatePropCap,
    testing::Values(
        CapCase{7, LitFraction::Minority, 3, "prop 4, prop 5, prop 6, prop 7",
                "4 prop(s) dropped: this lighting allows at most 3. Candlelight, fog, backlit or "
                "silhouette: 3 at most, and only inside the lit zone."},
        CapCase{5, LitFraction::Some, 5, "", ""},
        CapCase{6, LitFraction::Some, 5, "prop 6",
                "1 prop(s) dropped: this lighting allows at most 5. Single window, dawn or dusk: "
                "up to 5, spread across depth, most attached to architecture."},
        CapCase{9, LitFraction::Most, 8, "prop 9",
                "1 prop(s) dropped: this lighting allows at most 8. Flat daylight, overcast, or "
                "a lit night city: up to 8 props, free-standing."}));

// The style's light and palette land in the places the location's own would take, light first.
// Recession is set and repoussoir is not, so the text also shows an empty part leaving no gap.
TEST(LocationPlate, EmptyLightAndPaletteTakeTheStyles) {
    Location l = with_props(1, LitFraction::Most);
    l.recession = "ten arches";
    auto compiled = compile_location_plate(l, plain_style());
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->prompt,
              "ink wash, a wide salt flat, prop 1, one lamp, the corners dark, indigo and rust, "
              "ten arches, deep focus, everything sharp, no blur and no bokeh, an empty place "
              "with no people in it, no figures, deserted");
    // The style's Poster aspect decides the plate size, where a sheet compiled with the same style
    // stays at 1536 by 1024.
    EXPECT_EQ(compiled->width, 1280u);
    EXPECT_EQ(compiled->height, 1920u);
    // A light of spaces is taken, then dropped: the style's light does not stand in.
    l.light = "  ";
    EXPECT_EQ(compile_location_plate(l, plain_style())->prompt.find("one lamp"), std::string::npos);
}

TEST(LocationPlate, BlockingTerrainFailsBeforeTheCap) {
    // Zero props is valid input; the required terrain noun is enough for a plate.
    EXPECT_EQ(outcome(compile_location_plate(with_props(0, LitFraction::Most), plain_style()))
                  .find("error"),
              std::string::npos);
    Location blank = with_props(0, LitFraction::Most);
    // U+3000 is the ideographic space, so the blank test must recognise more than ASCII
    // whitespace.
    blank.terrain_noun = "\u3000 ";
    EXPECT_EQ(outcome(compile_location_plate(blank, plain_style())),
              "error: Location is missing required field `terrain_noun`");
    // Nine props under Minority would exceed the cap of 3 by 6, so a cap finding would be due if
    // the terrain did not block first.
    Location bounded = with_props(9, LitFraction::Minority);
    bounded.terrain_noun = "a small stone island";
    auto compiled = compile_location_plate(bounded, plain_style());
    ASSERT_FALSE(compiled);
    const auto& lint = std::get<Lint>(compiled.error());
    // Without this check an empty list would let the loop below pass having tested nothing.
    ASSERT_FALSE(lint.diagnostics.empty());
    for (const Diagnostic& d : lint.diagnostics) {
        EXPECT_EQ(d.severity, Severity::Block);
        EXPECT_NE(d.field, "props");
    }
}

TEST(PropSheet, BlankDescriptionIsMissing) {
    Item blank = monolith();
    // Space, tab and newline together count as blank. The item keeps its name, which does not
    // stand in for the description.
    blank.description = " \t\n";
    EXPECT_EQ(outcome(compile_prop_sheet(blank, plain_style())),
              "error: Item is missing required field `description`");
}

}  // namespace
}  // namespace tolvane::promptkit
