// The shot compiler, step by step: the order its errors are met in, the
// reference chain, the anchoring and staging warnings, the wide staging, the
// framing phrases, the prompt's part order and the render settings.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "promptkit_compiler/framing_phrases.hpp"
#include "promptkit_compiler/shot_compiler.hpp"

namespace tolvane::promptkit {
namespace {

// --- framing phrases -------------------------------------------------------

enum class Second { Any, Absent, Present };

// One expected phrase as a template. Any applies with and without a second figure; Absent and
// Present apply to one of the two, so a framing that uses them needs a row of each or half its
// cases go untested.
struct FramingRow {
    Framing framing;
    Second second;
    std::string phrase;  // {S}, {T} and {C} as slots
};

// Wide establishing has an empty phrase whatever the subjects are, and the close single ignores a
// second figure. {C} occurs in the Pov rows alone, so for the other framings the test also shows
// that passing a cuff changes nothing.
const FramingRow FRAMINGS[] = {
    {Framing::WideEstablishing, Second::Any, ""},
    {Framing::ThirdPerson, Second::Absent,
     "third-person over-the-shoulder camera: {S}, seen from behind and slightly above "
     "with their back filling the near left of the frame and their face not visible; "
     "the space opens out ahead of them and runs away empty into the distance; the "
     "lens is two metres behind them and a head above their shoulders, tilted slightly "
     "down"},
    {Framing::ThirdPerson, Second::Present,
     "third-person over-the-shoulder camera: {S}, seen from behind and slightly above "
     "with their back filling the near left of the frame and their face not visible; "
     "the space opens out ahead of them and {T} stands further off facing them; the "
     "lens is two metres behind the near figure and a head above their shoulders, "
     "tilted slightly down"},
    {Framing::OverShoulder, Second::Absent,
     "over-the-shoulder shot: in the near left foreground {S}, seen from directly "
     "behind with only the back of their head and one shoulder in frame, cropped by "
     "the left frame edge and reading as a near-black unlit mass with no face and no "
     "detail; past that shoulder the place itself opens out, lit and in full view; "
     "seen from eye level, one metre behind them"},
    {Framing::OverShoulder, Second::Present,
     "over-the-shoulder two-shot: in the near left foreground {S}, seen from directly "
     "behind with only the back of their head and one shoulder in frame, cropped by "
     "the left frame edge and reading as a near-black unlit mass with no face and no "
     "detail; past that shoulder and facing the camera stands {T}, upper body visible "
     "and lit; seen from eye level, one metre behind the near figure"},
    {Framing::Pov, Second::Absent,
     "first-person point-of-view shot seen through the eyes of {S}: the viewer's own "
     "two forearms and clenched fists enter the frame low from the bottom corners{C}, "
     "and nothing else of them is in shot — no head, no shoulders, no body; the place "
     "itself stretches away ahead of the viewer; the viewer is standing at full height"},
    {Framing::Pov, Second::Present,
     "first-person point-of-view shot seen through the eyes of {S}: the viewer's own "
     "two forearms and clenched fists enter the frame low from the bottom corners{C}, "
     "and nothing else of them is in shot — no head, no shoulders, no body; directly "
     "ahead stands {T}, seen from the front, the only person visible in the picture; "
     "the viewer is standing at full height"},
    {Framing::CloseTwoShot, Second::Absent,
     "tight close single of {S}, head and shoulders filling the frame, seen from eye "
     "level, close enough that their shoulders cross the bottom edge of the frame"},
    {Framing::CloseTwoShot, Second::Present,
     "tight close two-shot of two heads and shoulders filling the frame: on the left "
     "{S}; on the right {T}, turned three-quarters toward them; seen from eye level, "
     "close enough that their shoulders cross the bottom edge of the frame"},
    {Framing::CloseSingle, Second::Any,
     "close single of {S}, head and shoulders filling the frame, seen from eye level, "
     "close enough that their shoulders cross the bottom edge of the frame"},
};

// Replaces each occurrence of the slot and returns the text unchanged when there is none. The text
// is taken by value because it is edited in place.
std::string fill(std::string text, std::string_view slot, std::string_view value) {
    for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at)) {
        text.replace(at, slot.size(), value);
        // Resumes after the inserted value, so a value that itself contained the slot would not be
        // expanded again without end. With an empty value the search goes on from the same
        // position.
        at += value.size();
    }
    return text;
}

TEST(FramingPhrase, EveryFramingWithAndWithoutASecondFigure) {
    // Eight rows fix the second figure and run twice, once per cuff choice; the two Any rows run
    // four times. That makes 8 x 2 + 2 x 4 = 24 comparisons.
    for (const FramingRow& row : FRAMINGS) {
        for (bool with_second : {false, true}) {
            if (row.second == Second::Present && !with_second) continue;
            if (row.second == Second::Absent && with_second) continue;
            for (bool with_cuff : {false, true}) {
                std::optional<std::string> second;
                // The double space and the trailing space are deliberate, like those around ` Ana
                // `: the phrase must insert its arguments verbatim, without trimming or
                // collapsing.
                if (with_second) second = "Bo, a  red cap ";
                std::optional<std::string> cuff;
                if (with_cuff) cuff = "a grey coat";
                std::string expected =
                    fill(fill(row.phrase, "{S}", " Ana "), "{T}", "Bo, a  red cap ");
                // The caller passes just the garment; the words around it belong to the phrase.
                // Without a cuff the slot vanishes together with its leading comma.
                expected = fill(expected, "{C}",
                                with_cuff ? ", the cuff of a grey coat at each wrist" : "");
                // A plain EXPECT keeps the loops going after a mismatch, so the streamed framing
                // number and flags are needed to tell which combination failed.
                EXPECT_EQ(framing_phrase(row.framing, " Ana ", second, cuff), expected)
                    << static_cast<int>(row.framing) << " second " << with_second << " cuff "
                    << with_cuff;
            }
        }
    }
}

// --- the library -------------------------------------------------------------

Character character(std::string id, std::string name, std::vector<std::string> garments,
                    std::optional<std::string> ref_image = std::nullopt) {
    Character c;
    c.id = id;
    c.name = std::move(name);
    // The same hair for every character, so it shows up in expected texts wherever a full
    // description is used. It names a colour, yet a character with colourless garments is still
    // warned about: the hair does not count for that check.
    c.hair = "short black hair";
    c.garments = std::move(garments);
    c.ref_image = std::move(ref_image);
    return c;
}

// Each record differs in one respect that a test relies on, so adding an image, colour or
// signature to one can change several expected results. The library is built anew on each call,
// and keys match the records' ids.
LibraryRecords library() {
    LibraryRecords lib;
    Location hall;
    hall.id = "hall";
    hall.name = "Hall";
    hall.terrain_noun = "a stone hall";
    hall.architecture = {"tall arches", "a gallery"};
    // Seven props under Some lighting, which admits five: prompts show p1 to p5. A shot drops p6
    // and p7 without a warning, as the expected warning lists show.
    hall.props = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
    hall.lit_fraction = LitFraction::Some;
    hall.recession = "twelve arches receding";
    hall.repoussoir = "a dark pillar at the left edge";
    lib.locations["hall"] = hall;
    // A copy of hall that adds a plate image and its own light and palette, so a test can tell the
    // location's words from the style's. Later edits to hall do not reach it.
    Location plated = hall;
    plated.id = "plated";
    plated.plate_image = "img-plate";
    plated.light = "one lamp";
    plated.palette = "ochre walls";
    lib.locations["plated"] = plated;
    Location island = hall;
    island.id = "island";
    // The noun that triggers a blocking lint finding, while the rest of the record stays as in
    // hall.
    island.terrain_noun = "a small rocky island";
    lib.locations["island"] = island;

    Character ana = character("ana", "Ana", {"a grey coat", "a red scarf"}, "img-ana");
    // The first string is what a Distant wide shot stages in place of the full description. Ana
    // and Bo have a signature and a reference image; Cy and Dee have neither.
    ana.distance_signature = DistanceSignature{"a speck of red", "", std::nullopt, std::nullopt};
    lib.characters["ana"] = ana;
    Character bo = character("bo", "Bo", {"a blue cap"}, "img-bo");
    bo.distance_signature = DistanceSignature{"a speck of blue", "", std::nullopt, std::nullopt};
    lib.characters["bo"] = bo;
    // Cy's garment names no colour and Dee's does, so of these two characters without a sheet only
    // Cy also draws the garments warning.
    lib.characters["cy"] = character("cy", "Cy", {"a long coat"});
    lib.characters["dee"] = character("dee", "Dee", {"a long indigo coat"});

    Item lamp;
    lamp.id = "lamp";
    lamp.description = "a brass lamp";
    lamp.ref_image = "img-lamp";
    lib.items["lamp"] = lamp;
    // Has no image, so it appears in prompts but adds nothing to the reference chain.
    Item rope;
    rope.id = "rope";
    rope.description = "a coil of rope";
    lib.items["rope"] = rope;
    return lib;
}

// The palette text doubles as the marker after which the staging test starts reading, so a change
// here must be made there too. The Screen aspect serves shots that set none.
StyleBible style() {
    return {"ink wash", "indigo and rust", "one window, the rest dark", std::nullopt,
            Aspect::Screen};
}

CastMember member(std::string id, Placement placement = Placement::Left,
                  std::optional<std::string> pose = std::nullopt) {
    // The placement defaults to Left, so two members created without one share a spot. Some rows
    // depend on that, and others must pass Right to avoid the shared-spot warning.
    return {std::move(id), placement, std::move(pose)};
}

Shot shot(Framing framing, Scale scale, std::vector<CastMember> cast = {},
          std::string location = "hall") {
    // Beat, items, aspect and seed are left unset, so a test adds only what it checks. Eye height
    // and Final quality are the baseline behind the expected prompts.
    Shot s;
    s.location_id = std::move(location);
    s.cast = std::move(cast);
    s.framing = framing;
    s.subject_scale = scale;
    s.camera_height = CameraHeight::Eye;
    s.quality = Quality::Final;
    return s;
}

// Folds the result into one string, with an `error: ` prefix on failure. Warnings are dropped
// here; warnings_of reads those.
std::string outcome(const Shot& s) {
    auto compiled = compile_shot(s, library(), style());
    if (!compiled) return "error: " + display(compiled.error());
    return compiled->prompt;
}

// --- errors, in step order -----------------------------------------------------

struct ErrorCase {
    std::string name;
    Shot shot;
    // Compared as a prefix, so a row may stop before wording it does not want to pin. `ink wash`,
    // the start of a compiled prompt, serves to expect success.
    std::string expected;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the shot by value and returns it, so the helpers can be nested inside a table row.
Shot with_beat(Shot s, std::string beat) {
    s.beat = std::move(beat);
    return s;
}

class CompileError : public testing::TestWithParam<ErrorCase> {};

TEST_P(CompileError, IsTheFirstMetInStepOrder) {
    // The comparison cuts the outcome to the expected length. A shorter outcome is used whole and
    // fails, and the full text is streamed for the reader.
    std::string got = outcome(GetParam().shot);
    EXPECT_EQ(got.substr(0, GetParam().expected.size()), GetParam().expected) << got;
}

// The first two rows also carry the unknown id `ghost`, so they show which error wins and not
// merely that one occurs. In the Speck row Ana has an image and passes, which leaves Cy to be
// reported. Cy alone in a wide shot is passed over at Distant, but the Speck row fails for want of
// an image.
INSTANTIATE_TEST_SUITE_P(
    Steps, CompileError,
    testing::Values(
        ErrorCase{"UnknownLocationBeforeLint",
                  shot(Framing::CloseSingle, Scale::Medium, {member("ghost")}, "nowhere"),
                  "error: no location in the library with id `nowhere`"},
        ErrorCase{"LintBeforeUnknownCharacter",
                  shot(Framing::CloseSingle, Scale::Medium, {member("ghost")}, "island"),
                  "error: 1 blocking lint finding(s):\n  [bounded-location-noun] terrain_noun"},
        ErrorCase{"UnknownCharacter",
                  shot(Framing::CloseSingle, Scale::Medium, {member("ana"), member("ghost")}),
                  "error: no character in the library with id `ghost`"},
        ErrorCase{"MissingReferenceAtDistant",
                  shot(Framing::OverShoulder, Scale::Distant, {member("cy")}),
                  "error: character `Cy` needs a reference image: at Distant scale a figure is "
                  "roughly 26-70 px tall, which cannot hold any described detail. Generate a "
                  "character sheet first, or raise the scale."},
        ErrorCase{"MissingReferenceAtSpeck",
                  shot(Framing::WideEstablishing, Scale::Speck, {member("ana"), member("cy")}),
                  "error: character `Cy` needs a reference image: at Speck scale"},
        // The unknown id later in the cast is met after the first member's missing sheet.
        ErrorCase{"MissingReferenceBeforeALaterUnknownId",
                  shot(Framing::ThirdPerson, Scale::Distant, {member("cy"), member("ghost")}),
                  "error: character `Cy` needs a reference image"},
        // A wide member that the scale cannot describe is passed over, so no error.
        ErrorCase{"UndescribableWideMemberIsPassedOver",
                  shot(Framing::WideEstablishing, Scale::Distant, {member("cy")}), "ink wash"}),
    [](const auto& param_info) { return param_info.param.name; });

// --- the prompt and the settings -------------------------------------------------

TEST(ShotPrompt, CloseSingleWithoutCastInPartOrder) {
    // With no cast, `the subject` takes the place of a name. The expected text fixes the order:
    // style, terrain, architecture, props, light, palette, beat, framing phrase, closing text.
    // Recession and repoussoir are absent, although hall has both.
    Shot s = with_beat(shot(Framing::CloseSingle, Scale::Medium), "she turns");
    s.aspect = Aspect::Screen;
    auto compiled = compile_shot(s, library(), style());
    ASSERT_TRUE(compiled) << display(compiled.error());
    EXPECT_EQ(compiled->prompt,
              "ink wash, a stone hall, tall arches, a gallery, p1, p2, p3, p4, p5, one "
              "window, the rest dark, indigo and rust, she turns, close single of the subject, "
              "head and shoulders filling the frame, seen from eye level, close enough that "
              "their shoulders cross the bottom edge of the frame, deep focus, everything "
              "sharp, no blur and no bokeh");
    // Hall has no plate image and the shot has neither cast nor items, so nothing can supply a
    // reference.
    EXPECT_TRUE(compiled->refs.empty());
}

TEST(ShotPrompt, WideAndThirdPersonCarryDepthAndOnlyWideTheCameraHeight) {
    Shot wide = shot(Framing::WideEstablishing, Scale::Speck);
    // An unknown item id is skipped without an error, unlike an unknown cast id, and a repeated id
    // is described twice. Items come after the props and before the light.
    wide.item_ids = {"lamp", "ghost", "rope", "lamp"};
    // This location brings `one lamp` and `ochre walls`, which replace the style's light and
    // palette in the expected text.
    wide.location_id = "plated";
    wide.camera_height = CameraHeight::High;
    EXPECT_EQ(outcome(wide),
              "ink wash, a stone hall, tall arches, a gallery, p1, p2, p3, p4, p5, a brass "
              "lamp, a coil of rope, a brass lamp, one lamp, ochre walls, twelve arches "
              "receding, a dark pillar at the left edge, the camera raised well above the "
              "ground and tilted forward across the space, not pointing straight down, deep "
              "focus, everything sharp, no blur and no bokeh");
    Shot third = shot(Framing::ThirdPerson, Scale::Medium, {member("ana")});
    // The searched text runs from the repoussoir straight into the framing phrase, so it also
    // proves that no camera height comes between them.
    EXPECT_NE(outcome(third).find("twelve arches receding, a dark pillar at the left edge, "
                                  "third-person"),
              std::string::npos);
    Shot close = shot(Framing::CloseSingle, Scale::Medium, {member("ana")});
    // The height is raised on purpose: only then does the missing `camera raised` show that a
    // close framing leaves it out.
    close.camera_height = CameraHeight::High;
    EXPECT_EQ(outcome(close).find("twelve arches"), std::string::npos);
    EXPECT_EQ(outcome(close).find("camera raised"), std::string::npos);
}

struct SettingsCase {
    Quality quality;
    // An empty value means the shot sets no aspect and the style's Screen is used.
    std::optional<Aspect> aspect;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t steps;
    bool turbo;
};

class ShotSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(ShotSettings, FollowTheQualityAndTheAspect) {
    const SettingsCase& c = GetParam();
    Shot s = shot(Framing::CloseSingle, Scale::Medium);
    s.quality = c.quality;
    s.aspect = c.aspect;
    // Any distinctive number will do; the check is that it reaches the result unchanged, for
    // drafts as well as finals.
    s.seed = 77;
    auto compiled = compile_shot(s, library(), style());
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->width, c.width);
    EXPECT_EQ(compiled->height, c.height);
    EXPECT_EQ(compiled->steps, c.steps);
    EXPECT_EQ(compiled->turbo, c.turbo);
    // Written here instead of in the table because guidance is the same for both qualities, while
    // size, steps and turbo change.
    EXPECT_EQ(compiled->guidance, 3.5F);
    EXPECT_EQ(compiled->seed, 77u);
}

// Draft lowers the steps from 20 to 8, turns turbo on and shrinks the Screen size. 1536 by 864 is
// exactly 16:9; the final 1920 by 1088 is 8 pixels taller than that ratio would give.
INSTANTIATE_TEST_SUITE_P(
    Settings, ShotSettings,
    testing::Values(SettingsCase{Quality::Final, Aspect::Screen, 1920, 1088, 20, false},
                    SettingsCase{Quality::Draft, Aspect::Screen, 1536, 864, 8, true},
                    // Without an aspect of its own the shot takes the style's (screen).
                    SettingsCase{Quality::Final, std::nullopt, 1920, 1088, 20, false},
                    SettingsCase{Quality::Final, Aspect::Poster, 1280, 1920, 20, false}));

TEST(ShotRefs, LocationThenCastInOrderThenItems) {
    // Ana is cast twice and her image appears twice, so the chain is not reduced to distinct
    // images. Rope has no image and `ghost` is unknown; both are passed over without leaving a
    // gap.
    Shot s = shot(Framing::CloseTwoShot, Scale::Medium,
                  {member("ana"), member("bo", Placement::Right), member("ana", Placement::Centre)},
                  "plated");
    s.item_ids = {"rope", "lamp", "ghost"};
    auto compiled = compile_shot(s, library(), style());
    ASSERT_TRUE(compiled);
    std::vector<std::string> chain;
    for (const RefSlot& slot : compiled->refs) {
        // The role is written as its enum value, giving 0 for the location, 1 for characters and 2
        // for items. Reordering the enum would change these expected strings.
        chain.push_back(slot.image + "/" + std::to_string(static_cast<int>(slot.role)));
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"img-plate/0", "img-ana/1", "img-bo/1", "img-ana/1",
                                               "img-lamp/2"}));
}

// --- warnings ------------------------------------------------------------------

struct WarningCase {
    std::string name;
    Shot shot;
    // "field|matched" of each warning, in order.
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::string> warnings_of(const Shot& s) {
    auto compiled = compile_shot(s, library(), style());
    // A failed compile becomes a one-entry list, so a row that expects no warnings cannot pass on
    // an error.
    if (!compiled) return {"error: " + display(compiled.error())};
    std::vector<std::string> out;
    for (const Diagnostic& d : compiled->warnings) out.push_back(d.field + "|" + d.matched);
    return out;
}

class ShotWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ShotWarnings, AreProducedInStepOrder) {
    EXPECT_EQ(warnings_of(GetParam().shot), GetParam().warnings);
}

Shot with_pose(Shot s, std::size_t index, std::string pose) {
    // The index is not checked, so it must lie within the cast already given to the shot. The pose
    // belongs to a cast entry, not to the character, so one character cast twice could have two.
    s.cast[index].pose = std::move(pose);
    return s;
}

// Taken together the rows show the order: lint advisories, missing sheets, words nobody wears,
// garments without a colour, then staging. `ribbons` and `ribbon` count as one word, reported in
// the form first met. In SharedSpot two of three members stand at the right, which is enough for
// one warning. SameCharacterTwice puts Cy on two different spots, so that no shared-spot warning
// mixes in.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShotWarnings,
    testing::Values(
        WarningCase{"NoSheetBehindTheSubject",
                    shot(Framing::ThirdPerson, Scale::Medium,
                         {member("cy"), member("dee", Placement::Right)}),
                    {"cast|Cy", "cast|Dee", "garments|a long coat"}},
        // The lint's advisories come first.
        WarningCase{"LintAdvisoriesFirst",
                    with_beat(shot(Framing::ThirdPerson, Scale::Medium,
                                   {member("dee"), member("bo", Placement::Right)}),
                              "a vast crowd parts"),
                    {"beat|vast", "cast|Dee"}},
        WarningCase{"NoSheetIsFineInACloseShot",
                    shot(Framing::CloseTwoShot, Scale::Medium,
                         {member("dee"), member("bo", Placement::Right)}),
                    {}},
        // The word is warned about once, in the beat, and not again in a pose.
        WarningCase{"UnanchoredWordOncePerSingular",
                    with_pose(with_beat(shot(Framing::CloseTwoShot, Scale::Medium,
                                             {member("bo"), member("dee", Placement::Right)}),
                                        "ribbons everywhere"),
                              1, "she ties a ribbon"),
                    {"beat|ribbons"}},
        WarningCase{"UnanchoredWordInAPose",
                    with_pose(shot(Framing::CloseTwoShot, Scale::Medium,
                                   {member("bo"), member("dee", Placement::Right)}),
                              0, "he waves a green flag"),
                    {"pose|green"}},
        WarningCase{"SameCharacterTwiceWarnsItsGarmentsOnce",
                    shot(Framing::CloseTwoShot, Scale::Medium,
                         {member("cy"), member("cy", Placement::Right)}),
                    {"garments|a long coat"}},
        WarningCase{"SoloVariant",
                    shot(Framing::CloseTwoShot, Scale::Medium, {member("bo")}),
                    {"cast|Close two-shot"}},
        WarningCase{"SharedSpot",
                    shot(Framing::CloseTwoShot, Scale::Medium,
                         {member("bo", Placement::Right), member("ana", Placement::Right),
                          member("dee", Placement::Left)}),
                    {"cast|at the right"}},
        WarningCase{"TogetherMembersShareNoSpot",
                    shot(Framing::CloseTwoShot, Scale::Medium,
                         {member("bo", Placement::Together), member("ana", Placement::Together)}),
                    {}},
        WarningCase{"WholeWideCastOnOneSpot",
                    shot(Framing::WideEstablishing, Scale::Medium, {member("bo"), member("ana")}),
                    {"cast|at the left"}},
        WarningCase{"UnstagedAtDistant",
                    shot(Framing::WideEstablishing, Scale::Distant,
                         {member("bo"), member("cy", Placement::Right)}),
                    {"garments|a long coat", "cast|Cy"}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ShotWarnings, CarryTheirTexts) {
    // One shot is arranged to raise four kinds of warning: Cy has no sheet, nobody wears a ribbon,
    // the coat has no colour, and a framing for two has a cast of one.
    auto compiled = compile_shot(
        with_beat(shot(Framing::ThirdPerson, Scale::Medium, {member("cy")}), "a ribbon flutters"),
        library(), style());
    ASSERT_TRUE(compiled);
    // Must stop the test on a mismatch, since indexes 0 to 3 are read below. The order is that of
    // the compile steps.
    ASSERT_EQ(compiled->warnings.size(), 4u);
    const Diagnostic& sheet = compiled->warnings[0];
    EXPECT_EQ(sheet.rule, Rule::QualityAdjective);
    EXPECT_EQ(sheet.message,
              "Cy has no reference sheet; Third person (behind subject) needs a back or side view "
              "to render correctly.");
    const Diagnostic& word = compiled->warnings[1];
    EXPECT_EQ(word.rule, Rule::CountLanguage);
    // Only the opening of this message is pinned, while the suggestion is compared in full. The
    // escape is an em dash, which has to match exactly.
    EXPECT_TRUE(word.message.starts_with(
        "the beat names the item \"ribbon\", which no cast member's description or garments "
        "carry \u2014 and every named feature is a demand to draw it."))
        << word.message;
    EXPECT_EQ(word.suggestion,
              "Add \"ribbon\" to a character's garments, or cut it from the beat.");
    const Diagnostic& garments = compiled->warnings[2];
    EXPECT_EQ(garments.rule, Rule::PeriodNotGarment);
    EXPECT_TRUE(garments.message.starts_with(
        "Cy's garments read \"a long coat\" \u2014 not one colour word in them."))
        << garments.message;
    EXPECT_TRUE(compiled->warnings[3].message.starts_with(
        "Third person (behind subject) is built around two characters and this shot casts one"));
    // A blocking finding would have made the compile fail, so what reaches this list is expected
    // to be of Warn severity.
    for (const Diagnostic& d : compiled->warnings) EXPECT_EQ(d.severity, Severity::Warn);
}

// --- wide staging ------------------------------------------------------------------

struct StagingCase {
    std::string name;
    Shot shot;
    std::string staging;  // the prompt between the palette and the camera height
};

void PrintTo(const StagingCase& c, std::ostream* out) {
    *out << c.name;
}

class WideStaging : public testing::TestWithParam<StagingCase> {};

// Cuts the staging out of the full prompt between two known neighbours. It works for locations
// that take the style's palette, such as hall; plated has its own and would lack the first marker.
TEST_P(WideStaging, StagesTheCast) {
    const std::string prompt = outcome(GetParam().shot);
    const std::string before = "indigo and rust, ";
    const std::string after = ", twelve arches receding";
    auto start = prompt.find(before);
    auto end = prompt.find(after);
    // Both positions must be valid before the arithmetic: adding to npos would wrap around to a
    // small number and cut the wrong piece.
    ASSERT_NE(start, std::string::npos) << prompt;
    ASSERT_NE(end, std::string::npos) << prompt;
    // Moves past the marker so the cut begins at the staged text. A row must stage something: with
    // nothing between the neighbours the two markers would share a comma, and end would lie before
    // start.
    start += before.size();
    EXPECT_EQ(prompt.substr(start, end - start), GetParam().staging);
}

// At Speck only the number matters: one is `a single`, two is `two`, three is `several`, counted
// by cast entries, since Ana fills two of the three. One Together member there puts the whole
// group shoulder to shoulder. Distant uses the signatures with placement and pose, and the pose
// loses its outer spaces. Medium uses the full descriptions. Cy has no signature, so at Distant
// nothing can be staged for that entry.
INSTANTIATE_TEST_SUITE_P(
    Cast, WideStaging,
    testing::Values(
        StagingCase{"OneSpeck", shot(Framing::WideEstablishing, Scale::Speck, {member("ana")}),
                    "a single tiny distant figure, far too small for any face or clothing detail"},
        StagingCase{"TwoSpecks",
                    shot(Framing::WideEstablishing, Scale::Speck,
                         {member("ana"), member("bo", Placement::Right)}),
                    "two tiny distant figures, far too small for any face or clothing detail"},
        StagingCase{"SeveralSpecksOneTogether",
                    shot(Framing::WideEstablishing, Scale::Speck,
                         {member("ana"), member("bo", Placement::Right),
                          member("ana", Placement::Together)}),
                    "several tiny distant figures standing shoulder to shoulder, far too small "
                    "for any face or clothing detail"},
        StagingCase{"DistantWithPlacementsAndPose",
                    with_pose(shot(Framing::WideEstablishing, Scale::Distant,
                                   {member("ana"), member("bo", Placement::Right)}),
                              1, "  running "),
                    "a speck of red, at the left, a speck of blue, at the right, running"},
        // Both on the left: staged as though together, the placements left out.
        StagingCase{"MediumOnOneSpot",
                    shot(Framing::WideEstablishing, Scale::Medium, {member("ana"), member("bo")}),
                    "Ana, short black hair, a grey coat and a red scarf, Bo, short black hair, a "
                    "blue cap, standing shoulder to shoulder"},
        // A member that compiles to nothing is not staged.
        StagingCase{"UndescribedMemberLeftOut",
                    shot(Framing::WideEstablishing, Scale::Distant,
                         {member("cy"), member("bo", Placement::Right)}),
                    "a speck of blue, at the right"}),
    [](const auto& param_info) { return param_info.param.name; });

// --- subjects of the framing phrase ------------------------------------------------

TEST(ShotSubjects, PovSeesThroughTheFirstCharacterWithItsCuffs) {
    // The viewer is described by name and garments without the hair, whereas Bo, who is seen from
    // the front, gets the full description. The cuff comes from Ana's first garment, the coat, and
    // not from the scarf.
    Shot s = shot(Framing::Pov, Scale::Medium, {member("ana"), member("bo", Placement::Right)});
    EXPECT_NE(outcome(s).find("seen through the eyes of Ana, a grey coat and a red scarf: the "
                              "viewer's own two forearms and clenched fists enter the frame low "
                              "from the bottom corners, the cuff of a grey coat at each wrist"),
              std::string::npos);
    EXPECT_NE(outcome(s).find("directly ahead stands Bo, short black hair, a blue cap, seen"),
              std::string::npos);
}

TEST(ShotSubjects, OverTheShoulderNamesTheFirstCharacter) {
    // The figure with its back to the camera is given by name alone, and the one facing it is
    // described in full. Cast order decides which is which; both members stand at the default Left
    // here.
    Shot s = shot(Framing::OverShoulder, Scale::Full, {member("bo"), member("ana")});
    EXPECT_NE(outcome(s).find("foreground Bo, seen from directly behind"), std::string::npos);
    EXPECT_NE(outcome(s).find("facing the camera stands Ana, short black hair, a grey coat and a "
                              "red scarf, upper body"),
              std::string::npos);
}

TEST(ShotSubjects, SoloCloseTwoShotIsATightSingle) {
    // Casting one member where two are expected still compiles: the phrase changes to its single
    // form, and the mismatch is reported as a warning instead of an error.
    EXPECT_NE(outcome(shot(Framing::CloseTwoShot, Scale::Medium, {member("bo")}))
                  .find("tight close single of Bo, short black hair, a blue cap, head and "
                        "shoulders"),
              std::string::npos);
}

}  // namespace
}  // namespace tolvane::promptkit
