// The lint checks: which rule fires on which text and what it quotes, the
// order of the findings, the byte windows, the routing of a form field, and
// the exact message, suggestion and severity of every rule.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "promptkit_compiler/lint.hpp"

namespace tolvane::promptkit {
namespace {

// "field rule `matched`" per finding, joined by " | ".
std::string summary(const std::vector<Diagnostic>& findings) {
    // No findings give an empty string, which is what lets an empty `expected` in a case stand for
    // "nothing fires".
    std::string out;
    for (const Diagnostic& d : findings) {
        // The separator goes in front of the second and later findings. Testing `out` is enough to
        // tell them apart, because one finding already adds at least two spaces and two backticks,
        // even with empty names.
        if (!out.empty()) out += " | ";
        out += d.field + " " + std::string(rule_display_name(d.rule)) + " `" + d.matched + "`";
    }
    return out;
}

// One row of the table tests. The lint call is wrapped in a function without arguments, so entry
// points with different parameters (a text, a list of garments, a section with a key) can all
// share one test body.
struct LintCase {
    std::string name;
    std::function<std::vector<Diagnostic>()> check;
    std::string expected;  // empty: no finding
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `LintCase`. Without it a failing case would be shown as a dump of the object's bytes instead of
// its name.
void PrintTo(const LintCase& c, std::ostream* out) {
    *out << c.name;
}

// Carries no state; it only ties the parameter type to the test body. The instantiations below
// that name `Lint` all run the same comparison on their own rows.
class Lint : public testing::TestWithParam<LintCase> {};

// Comparing the whole summary as one string checks the number of findings, their order, the field,
// the rule and the quoted match together. An extra finding therefore fails a case just as a
// missing one does.
TEST_P(Lint, FindsWhatTheRuleNames) {
    EXPECT_EQ(summary(GetParam().check()), GetParam().expected);
}

// Builds a row for the general checks, with "beat" as the field name that must come back in each
// finding. The text is captured by copy because the lambda runs long after this function has
// returned; a reference to the parameter would dangle by then.
LintCase field(std::string name, std::string text, std::string expected) {
    return {std::move(name), [text] { return lint_field("beat", text); }, std::move(expected)};
}

// Padding for the window cases, where the distance between two phrases must be exact to the byte.
std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within one instantiation, so a new row needs a fresh name without spaces or hyphens.
const auto NAME = [](const testing::TestParamInfo<LintCase>& param) { return param.param.name; };

// The window pair pins the limit from both sides: "fills a third" is 13 bytes and "of the frame"
// 12, so 55 spaces make 13 + 55 + 12 = 80 and the phrase still ends inside the window, while 56
// make 81 and nothing fires. The quote is put together from the verb and a fixed "of the frame",
// which is why a text saying "picture" is still reported as "frame". A verb alone is not enough:
// "the rest of the frame" holds no fraction, so it yields no finding.
INSTANTIATE_TEST_SUITE_P(
    FrameFraction, Lint,
    testing::Values(
        field("FillsAThird", "The figure fills a third of the frame",
              "beat frame-fraction `fills … of the frame`"),
        // "half" is a fraction word in the window; no value word precedes the region.
        field("FillsTheLowerHalf", "fills the lower half of the frame",
              "beat frame-fraction `fills … of the frame`"),
        field("PictureReportedAsFrame", "the arch spans 3 bays of the picture",
              "beat frame-fraction `spans … of the frame`"),
        // The share phrase wins over the verb and the numeric fraction.
        field("ShareOfWidth", "The column occupies 1/3 of frame width",
              "beat frame-fraction `of frame width`"),
        // Verbs are tried in their list order, not in the order of the text.
        field("VerbListOrder", "it fills half of the frame and occupies a third of the frame",
              "beat frame-fraction `occupies … of the frame`"),
        field("VerbWithoutFraction", "the mist fills the rest of the frame", ""),
        // The verb's window is 80 bytes from the verb.
        field("WindowOfEightyBytes", "fills a third" + spaces(55) + "of the frame",
              "beat frame-fraction `fills … of the frame`"),
        field("WindowOfEightyOneBytes", "fills a third" + spaces(56) + "of the frame", ""),
        field("NumericFraction", "frame 1/3",
              "beat frame-fraction `a numeric fraction of the frame`"),
        field("NumericFractionWithoutFrame", "a 1/3 split", ""),
        field("SlashWithoutDigits", "frame a/b", "")),
    NAME);

// The value word has to come before the region, so "the lower half is black" passes. In the window
// pair "black" is 5 bytes: with 55 spaces it starts exactly 60 bytes before "across the middle"
// and is found, with 56 it starts 61 bytes before and is missed. The `TakenBy` text contains the
// same "dark … across the middle" that fires in the case above it, yet "taken by" suppresses the
// finding. In `RegionListOrder` the quote skips the nearer "upper half", because "of the picture"
// is tried first.
INSTANTIATE_TEST_SUITE_P(
    ValueBoundToRegion, Lint,
    testing::Values(field("BlackLowerHalf", "a black slab across the lower half",
                          "beat value-bound-to-region `black … lower half`"),
                    field("ValueAfterTheRegion", "the lower half is black", ""),
                    field("DarkAcrossTheMiddle", "a dark band across the middle",
                          "beat value-bound-to-region `dark … across the middle`"),
                    // The region is given to an object.
                    field("TakenBy", "the left third is taken by the dark column across the middle",
                          ""),
                    field("OccupiedBy", "the top half occupied by a bright lamp", ""),
                    // Whole value words only.
                    field("Blackish", "a blackish band across the middle", ""),
                    // The window reaches 60 bytes back from the region phrase.
                    field("LeadOfSixtyBytes", "black" + spaces(55) + "across the middle",
                          "beat value-bound-to-region `black … across the middle`"),
                    field("LeadOfSixtyOneBytes", "black" + spaces(56) + "across the middle", ""),
                    // The first phrase of the list decides, wherever the text has it.
                    field("RegionListOrder", "a black upper half, the rest of the picture",
                          "beat value-bound-to-region `black … of the picture`")),
    NAME);

// Matching differs by rule. Scale adjectives need a whole word, so "vastness" passes, while
// quality adjectives also match inside a longer word: "4kg" gives "4k" and "intricately" gives
// "intricate". A rule reports one match at most, the first of its own list: "35mm film still"
// quotes only "35mm". Quotes come from the lower-cased text. In `EveryGeneralRule` "dark" pairs
// with "of the picture" and not with the nearer "across the middle": the phrase starts 46 bytes
// after "dark", inside the 60-byte window, and stands earlier in the list.
INSTANTIATE_TEST_SUITE_P(
    WordsAndPhrases, Lint,
    testing::Values(
        field("VastHall", "Vast hall", "beat scale-adjective `vast`"),
        field("Vastness", "vastness", ""),
        field("ScaleListOrder", "an enormous, towering gate", "beat scale-adjective `towering`"),
        field("Intricately", "intricately carved", "beat quality-adjective `intricate`"),
        field("FourKilograms", "a 4kg stone", "beat quality-adjective `4k`"),
        field("FilmListOrder", "35mm film still", "beat film-object-noun `35mm`"),
        field("ColorNegative", "a Color Negative look", "beat film-object-noun `color negative`"),
        field("Count", "No third figure stands behind them",
              "beat count-language `no third figure`"),
        field("Crop", "runs off both edges, no rim visible anywhere",
              "beat crop-description `no rim`"),
        // Full lower-casing: the KELVIN SIGN is a "k".
        field("KelvinSign", "an 8\u212A render", "beat quality-adjective `8k`"),
        // ...and "İ" becomes "i̇", which is no "i": a simple mapping would match here.
        field("DottedCapitalI", "\u0130NTRICATE", ""), field("Empty", "", ""),
        field("Blank", " \t\n ", ""),
        // Several rules: the fixed check order, not the rules' numeric order.
        field("EveryGeneralRule",
              "no rim, nobody else, 35mm, highly detailed, vast, a dark band across the middle, "
              "it fills a third of the picture",
              "beat frame-fraction `fills … of the frame` | beat value-bound-to-region `dark … "
              "of the picture` | beat scale-adjective `vast` | beat quality-adjective `highly "
              "detailed` | beat film-object-noun `35mm` | beat count-language `nobody else` | beat "
              "crop-description `no rim`")),
    NAME);

// The list is copied into the lambda for the same reason as the text in `field`. The whole list
// goes to one call, so a row can check the order of findings across several garments.
LintCase garments(std::string name, std::vector<std::string> list, std::string expected) {
    return {std::move(name), [list] { return lint_garments(list); }, std::move(expected)};
}

// No field name is passed in; the "terrain_noun" in the expected strings has to come from the
// check itself.
LintCase terrain(std::string name, std::string text, std::string expected) {
    return {std::move(name), [text] { return lint_terrain_noun(text); }, std::move(expected)};
}

// Like `terrain`, this expects the check to supply its own field name, here "age_markers".
LintCase age(std::string name, std::string text, std::string expected) {
    return {std::move(name), [text] { return lint_age_markers(text); }, std::move(expected)};
}

// The `[=]` capture copies only the names used in the body: section, key and text. The case name
// and the expected summary are not among them, so moving them in the same expression does not
// disturb the lambda.
LintCase form(std::string name, std::string section, std::string key, std::string text,
              std::string expected) {
    return {std::move(name), [=] { return lint_form_field(section, key, text); },
            std::move(expected)};
}

// Each check mixes its own rule with the general ones in a fixed order. Garments are handled one
// at a time, the period rule first: "a vast Regency gown" gives "regency" and then "vast", and
// only afterwards does the second garment give "streetwear". Terrain runs the other way, with the
// scale adjective before the bounded noun. For age the number comes first and quotes the entire
// text, so "vast, about 30" appears whole even though "vast" is reported again by itself. Bounded
// nouns and period words match whole words only: "plateaus" and "medievalist's" pass.
INSTANTIATE_TEST_SUITE_P(
    AssetFields, Lint,
    testing::Values(
        garments("Regency", {"Regency gown"}, "garments period-not-garment `regency`"),
        garments("CasuallyDressed", {"casually dressed in linen"},
                 "garments period-not-garment `casually dressed`"),
        // A listed pair of words across a hyphen is still two consecutive words.
        garments("AthleticGear", {"Athletic-gear jacket"},
                 "garments period-not-garment `athletic gear`"),
        garments("Medievalist", {"the medievalist's cloak"}, ""),
        garments("InListOrder", {"a vast Regency gown", "streetwear hoodie"},
                 "garments period-not-garment `regency` | garments scale-adjective `vast` | "
                 "garments period-not-garment `streetwear`"),
        garments("NoGarments", {}, ""),
        terrain("VastPlateau", "a vast stone plateau",
                "terrain_noun scale-adjective `vast` | terrain_noun bounded-location-noun "
                "`plateau`"),
        terrain("BoundedListOrder", "a courtyard beside the island",
                "terrain_noun bounded-location-noun `island`"),
        terrain("Plateaus", "the plateaus", ""),
        terrain("OpenGround", "immense open jade-green stone ground",
                "terrain_noun scale-adjective `immense`"),
        age("Digits", "about 30", "age_markers numeric-age `about 30`"),
        // The whole text, as the user typed it.
        age("NumberWord", "A woman of about Thirty",
            "age_markers numeric-age `A woman of about Thirty`"),
        age("Markers", "gaunt and deeply lined", ""), age("Thirties", "in her thirties", ""),
        age("NumberFirst", "vast, about 30",
            "age_markers numeric-age `vast, about 30` | age_markers scale-adjective `vast`"),
        age("Blank", "  ", "")),
    NAME);

// Section and key choose the check together. "about 30" under Location's "age_markers" gets no
// numeric-age finding, and neither does "Regency gown" under a lower-case "character" get a period
// finding, since both fall through to the general checks. A garment arrives here as one row of
// text instead of a list, but is still reported under "garments". For other fields the key itself
// becomes the field name of the finding.
INSTANTIATE_TEST_SUITE_P(
    FormRouting, Lint,
    testing::Values(form("AgeMarkers", "Character", "age_markers", "about 30",
                         "age_markers numeric-age `about 30`"),
                    form("GarmentRow", "Character", "garments", "Regency gown",
                         "garments period-not-garment `regency`"),
                    form("TerrainNoun", "Location", "terrain_noun", "a plateau",
                         "terrain_noun bounded-location-noun `plateau`"),
                    form("AgeMarkersOfALocation", "Location", "age_markers", "about 30", ""),
                    form("SectionCaseMatters", "character", "garments", "Regency gown", ""),
                    form("AnyOtherField", "Shot", "beat", "Vast hall",
                         "beat scale-adjective `vast`")),
    NAME);

// One row per rule: the input that triggers it and the full wording expected back. `section` and
// `key` are needed because some rules are reached only through a particular form field.
struct TextCase {
    Rule rule;
    std::string section;
    std::string key;
    std::string text;
    std::string message;
    std::string suggestion;
    Severity severity;
};

// Prints just the rule, since the long texts would bury the name of the failing case.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << rule_display_name(c.rule);
}

// A separate fixture from `Lint`, because its rows have another parameter type and its body
// compares single members instead of a summary.
class RuleTexts : public testing::TestWithParam<TextCase> {};

// Goes through the form routing and not through the separate checks, so one call can reach all the
// rules in the table.
TEST_P(RuleTexts, QuoteTheMatchExplainAndSuggest) {
    const TextCase& c = GetParam();
    std::vector<Diagnostic> findings = lint_form_field(c.section, c.key, c.text);
    // This must be an assertion that stops the test: the lines below read `findings[0]`, which is
    // undefined on an empty vector. It also requires that a row's text triggers one rule and no
    // other, and the summary in the failure message shows which ones fired.
    ASSERT_EQ(findings.size(), 1u) << summary(findings);
    EXPECT_EQ(findings[0].rule, c.rule);
    EXPECT_EQ(findings[0].message, c.message);
    EXPECT_EQ(findings[0].suggestion, c.suggestion);
    // Severity is checked apart from the wording because `split_findings` sorts findings by it: a
    // rule moved from Warn to Block changes list without any change to its text.
    EXPECT_EQ(findings[0].severity, c.severity);
}

// A message is the match in double quotes, then a dash, then the explanation, so the quote varies
// with the input while the rest is fixed per rule. Only the listed words are quoted: "no edge of
// it" gives "no edge of". Two rules block, the bounded location noun and the value bound to a
// region; the other eight warn. Test names come from the rule, so a second row for the same rule
// would clash with the first.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, RuleTexts,
    testing::Values(
        TextCase{Rule::FrameFraction, "Shot", "beat", "frame 1/3",
                 "\"a numeric fraction of the frame\" — The model has no representation for a "
                 "share of the picture. State where the camera is instead.",
                 "State where the camera stands and where the ground leaves the picture, e.g. "
                 "\"the camera is set down on the stone with the lens a hand's width above it, so "
                 "the surface runs out of the bottom edge\".",
                 Severity::Warn},
        TextCase{Rule::ScaleAdjective, "Shot", "beat", "vast",
                 "\"vast\" — Scale adjectives retrieve nothing. Use physical facts and named "
                 "objects.",
                 "Use a physical fact instead — a counted diminishing series, or a ratio to a "
                 "named object.",
                 Severity::Warn},
        TextCase{Rule::QualityAdjective, "Shot", "beat", "4k",
                 "\"4k\" — Quality adjectives retrieve nothing. Richness comes from naming what is "
                 "in the frame.",
                 "Name the objects you want in the frame; detail comes from nouns, not "
                 "adjectives.",
                 Severity::Warn},
        TextCase{Rule::CropDescription, "Shot", "beat", "no edge of it",
                 "\"no edge of\" — Describing the crop does not produce the crop. Change where "
                 "the camera stands.",
                 "Name the location as terrain rather than as an object; the edge then never "
                 "exists to be hidden.",
                 Severity::Warn},
        TextCase{Rule::CountLanguage, "Shot", "beat", "exactly two people",
                 "\"exactly two people\" — Counting is inert in both polarities. A wrong figure "
                 "count is seed-determined; re-roll instead.",
                 "Remove it. State who is present and re-roll the seed if the count comes out "
                 "wrong.",
                 Severity::Warn},
        TextCase{Rule::BoundedLocationNoun, "Location", "terrain_noun", "a mesa",
                 "\"mesa\" — A noun with an edge makes the model draw that edge, and a bounded "
                 "thing reads small.",
                 "Write terrain, not an object: \"immense open jade-green stone ground, the floor "
                 "of the world\".",
                 Severity::Block},
        TextCase{Rule::ValueBoundToRegion, "Shot", "beat", "a white bottom half",
                 "\"white … bottom half\" — Bound to a frame region, a value renders as a literal "
                 "slab of that shape.",
                 "Bind the value to the object that has it, e.g. \"the coat and the railings take "
                 "no light and read as solid black\".",
                 Severity::Block},
        TextCase{Rule::FilmObjectNoun, "Shot", "beat", "a polaroid",
                 "\"polaroid\" — Naming the film object summons its edges — a literal black "
                 "border.",
                 "Name optics and mark-making instead: \"fine grain, halation blooming around the "
                 "brightest edges, low contrast\".",
                 Severity::Warn},
        TextCase{Rule::PeriodNotGarment, "Character", "garments", "victorian",
                 "\"victorian\" — A period name is an abstraction. Name the garments themselves.",
                 "Name the garments: \"a high-waisted white muslin gown with long sleeves\", "
                 "\"buff breeches and top boots\".",
                 Severity::Warn},
        TextCase{Rule::NumericAge, "Character", "age_markers", "forty",
                 "\"forty\" — A number is an abstraction. Use physical markers.",
                 "Use physical markers: \"grown, lines beginning at the mouth, hair pulled back\".",
                 Severity::Warn}),
    [](const testing::TestParamInfo<TextCase>& param) {
        std::string name(rule_display_name(param.param.rule));
        // Display names such as "frame-fraction" contain hyphens, which GoogleTest rejects in a
        // test name; this one becomes "framefraction".
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace tolvane::promptkit
