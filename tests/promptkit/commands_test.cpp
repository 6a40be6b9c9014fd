// The eleven commands through the dispatcher as the interface calls them:
// the plain-value three, the storage commands with their display texts, and
// the previews' classification of what the user must fix.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "../app/dispatch_harness.hpp"
#include "promptkit_project.hpp"

namespace tolvane::promptkit {
namespace {

using nlohmann::json;

class Commands : public ::testing::Test {
protected:
    // The harness owns the data directory; the project lives in it.
    app::testing::DispatchHarness harness;
    // PromptkitProject sets TOLVANE_DATA_DIR itself, so its place after the harness matters: its
    // value is set last and restored first.
    PromptkitProject project;

    // The dispatcher takes its arguments as JSON text, so they are dumped here, and a reply comes
    // back as text too.
    app::testing::Reply call(const std::string& name, const json& arguments) {
        return harness.call(name, arguments.dump());
    }
    // Uses EXPECT because the ASSERT macros only work in functions that return void. After a
    // failure the test goes on with a null value.
    json ok(const std::string& name, const json& arguments) {
        auto reply = call(name, arguments);
        EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
        return reply.ok ? json::parse(reply.text) : json();
    }
    // The text is returned even when the call succeeded, so the caller's comparison then shows the
    // unexpected reply.
    std::string failure(const std::string& name, const json& arguments) {
        auto reply = call(name, arguments);
        EXPECT_FALSE(reply.ok) << name << ": " << reply.text;
        return reply.text;
    }
    // The style is sent as an array, so its values go by position: medium, palette, light_logic,
    // line, aspect. Here line is null.
    void save_style() {
        ok("promptkit_save_style_bible",
           {{"projectId", project.id},
            {"style", {"ink wash", "indigo", "one lamp", nullptr, "square"}}});
    }
    // The shot travels as a string that itself holds JSON, hence the inner dump(). The quality
    // argument is null, so the command has to choose one.
    json shot_preview(const json& shot) {
        return ok("promptkit_compile_shot_preview",
                  {{"projectId", project.id}, {"shotJson", shot.dump()}, {"quality", nullptr}});
    }
};

// Defaults to a shot with no cast or items. The empty lists are spelled json::array() because
// empty braces would make a null. The shot's own quality is "final", which differs from the draft
// a preview uses when its argument is null.
json shot_json(std::string location, json cast = json::array(),
               std::string framing = "close_single", std::string scale = "medium") {
    return {{"location_id", location},   {"cast", cast},
            {"item_ids", json::array()}, {"beat", ""},
            {"framing", framing},        {"subject_scale", scale},
            {"camera_height", "eye"},    {"quality", "final"}};
}

json member(std::string id) {
    return {{"character_id", id}, {"placement", "left"}};
}

TEST_F(Commands, ThePlainValuesNeverFail) {
    json forms = ok("promptkit_form_spec", json::object());
    // ASSERT stops the test here, so entry 4 is never read from a shorter list.
    ASSERT_EQ(forms.size(), 5u);
    EXPECT_EQ(forms[4]["id"], "Shot");
    json presets = ok("promptkit_style_presets", json::object());
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0]["id"], "shonen_manga");
    EXPECT_EQ(presets[0]["label"], "Shonen manga");
    EXPECT_EQ(presets[1]["id"], "cinematic_concept_art");
    EXPECT_EQ(presets[1]["style"]["aspect"], "cinema");
    // This is the same text and rule that make the BlockingLint shot below fail to compile.
    json findings =
        ok("promptkit_lint_field",
           {{"sectionId", "Location"}, {"fieldKey", "terrain_noun"}, {"text", "an island"}});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0]["rule"], "bounded_location_noun");
    EXPECT_EQ(findings[0]["severity"], "block");
}

// An unknown project and an unknown version inside a real project fail with different prefixes. A
// shotJson that does not parse fails the whole call, whereas a readable shot with bad references
// succeeds and reports them in "error" and "problem".
TEST_F(Commands, ErrorsArriveAsDisplayText) {
    const std::string missing = "Not found: Project database not found for 'ghost'";
    EXPECT_EQ(failure("promptkit_get_style_bible", {{"projectId", "ghost"}}), missing);
    EXPECT_EQ(failure("promptkit_list_assets", {{"projectId", "ghost"}}), missing);
    EXPECT_EQ(failure("promptkit_compile_asset_preview",
                      {{"projectId", project.id}, {"assetVersionId", "ghost"}}),
              "Database error: Query returned no rows");
    EXPECT_EQ(failure("promptkit_get_asset", {{"projectId", project.id}, {"assetVersionId", "v"}}),
              "Database error: Query returned no rows");
    EXPECT_EQ(failure("promptkit_compile_shot_preview",
                      {{"projectId", project.id}, {"shotJson", "{"}, {"quality", "final"}}),
              "Invalid input: this shot's structured data could not be read: EOF while parsing an "
              "object at line 1 column 1");
}

TEST_F(Commands, StyleBibleRoundTrip) {
    // A project without a saved style answers null; it is not a failure.
    EXPECT_EQ(ok("promptkit_get_style_bible", {{"projectId", project.id}}), nullptr);
    save_style();
    EXPECT_EQ(ok("promptkit_get_style_bible", {{"projectId", project.id}}),
              json::parse(R"({"medium":"ink wash","palette":"indigo","light_logic":"one lamp",)"
                          R"("line":null,"aspect":"square"})"));
}

TEST_F(Commands, SetShotWritesOnlyWhatIsGiven) {
    project.shot("s1", project.id);
    project.shot("theirs", "another-project");
    // There is no WHERE, so both shots get the text and an unwanted write to s1 would show.
    project.sql("UPDATE storyboard_shots SET promptkit_shot = 'kept'");
    EXPECT_EQ(
        ok("promptkit_set_shot",
           {{"projectId", project.id}, {"shotId", "s1"}, {"mode", true}, {"shotJson", nullptr}}),
        nullptr);
    // In SQL, joining with NULL gives NULL, so "1kept" shows that the mode was written and that a
    // null shotJson left the old text alone.
    EXPECT_EQ(project.scalar("SELECT promptkit_mode || promptkit_shot FROM storyboard_shots "
                             "WHERE id = 's1'"),
              "1kept");
    // With neither mode nor shotJson there is nothing to write, so even an unknown shot id is
    // accepted.
    EXPECT_EQ(ok("promptkit_set_shot", {{"projectId", project.id}, {"shotId", "nowhere"}}),
              nullptr);
    // The row exists but belongs to another project, and is refused as if it were gone.
    EXPECT_EQ(failure("promptkit_set_shot",
                      {{"projectId", project.id}, {"shotId", "theirs"}, {"mode", false}}),
              "Invalid input: this shot no longer exists \u2014 reopen the storyboard and try "
              "again");
}

// The assets go in out of order and come back as c1, c2, c3. A payload that is NULL, empty or only
// blanks counts as not structured.
TEST_F(Commands, AssetsListGetAndSet) {
    project.asset("c2", "character", "Bo", std::nullopt);
    project.asset("c1", "character", "Ana", "");
    project.asset("c3", "character", "Cy", "  ");
    json rows = ok("promptkit_list_assets", {{"projectId", project.id}});
    EXPECT_EQ(
        rows,
        json::parse(R"([{"assetId":"c1","name":"Ana","assetType":"character","structured":false},)"
                    R"({"assetId":"c2","name":"Bo","assetType":"character","structured":false},)"
                    R"({"assetId":"c3","name":"Cy","assetType":"character","structured":false}])"));
    // The stored payload is NULL here, and the command gives it back as an empty text.
    EXPECT_EQ(ok("promptkit_get_asset", {{"projectId", project.id}, {"assetVersionId", "c2-v1"}}),
              "");
    // The blanks around the payload are trimmed before it is stored, so the next read gives "{}".
    EXPECT_EQ(ok("promptkit_set_asset",
                 {{"projectId", project.id}, {"assetVersionId", "c2-v1"}, {"json", " {} "}}),
              nullptr);
    EXPECT_EQ(ok("promptkit_get_asset", {{"projectId", project.id}, {"assetVersionId", "c2-v1"}}),
              "{}");
    EXPECT_EQ(ok("promptkit_list_assets", {{"projectId", project.id}})[1]["structured"], true);
    // An empty text clears the payload.
    EXPECT_EQ(ok("promptkit_set_asset",
                 {{"projectId", project.id}, {"assetVersionId", "c2-v1"}, {"json", ""}}),
              nullptr);
    EXPECT_EQ(ok("promptkit_get_asset", {{"projectId", project.id}, {"assetVersionId", "c2-v1"}}),
              "");
}

// --- shot previews --------------------------------------------------------------------

TEST_F(Commands, ShotPreviewWithoutStyleBibleStillShowsTheChain) {
    // A missing style stops the compilation but is reported as a problem, with "error" left null.
    // The references and the predicted height do not depend on the style, so they are still filled
    // in.
    project.asset("hall", "location", "Hall", R"({"terrain_noun":"a hall","interior":true})");
    json preview = shot_preview(shot_json("hall", json::array(), "wide_establishing", "medium"));
    EXPECT_EQ(preview["compiled"], nullptr);
    EXPECT_EQ(preview["error"], nullptr);
    EXPECT_EQ(preview["problem"], json::parse(R"({"type":"missingStyleBible"})"));
    EXPECT_EQ(preview["refs"], json::parse(R"([{"role":"location","assetId":"hall",)"
                                           R"("assetName":"Hall","hasStarredImage":false}])"));
    EXPECT_GT(preview["predictedHeightPct"].get<double>(), 0);
}

TEST_F(Commands, ShotPreviewPlateWarningFollowsTheStar) {
    save_style();
    project.asset("hall", "location", "Hall", R"({"terrain_noun":"a hall"})");
    // The compiled shot refers to the image by this id, while the refs list of the preview names
    // the asset.
    project.image("plate", "hall-v1", "rendered", true);
    json preview = shot_preview(shot_json("hall"));
    EXPECT_EQ(preview["problem"], nullptr);
    EXPECT_EQ(preview["compiled"]["refs"], json::parse(R"([{"image":"plate","role":"location"}])"));
    // The preview's quality: draft when none is given.
    EXPECT_EQ(preview["compiled"]["steps"], 8);
    EXPECT_EQ(preview["refs"][0]["hasStarredImage"], true);
    // Taking the star away leaves the image row in place, so only the star can cause the change
    // below.
    project.sql("UPDATE asset_reference_images SET starred = 0");
    preview = shot_preview(shot_json("hall"));
    // The missing plate is only a warning: the shot still compiles.
    EXPECT_NE(preview["compiled"], nullptr);
    EXPECT_EQ(preview["problem"],
              json::parse(R"({"type":"missingPlateWarning","assetId":"hall","name":"Hall"})"));
    EXPECT_EQ(preview["refs"][0]["hasStarredImage"], false);
}

struct ProblemCase {
    std::string name;
    json shot;
    std::string error;    // the PkError's JSON; empty: a lint error
    std::string problem;  // the PkProblem's JSON
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProblemCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ProblemCase& c, std::ostream* out) {
    *out << c.name;
}

class ShotPreviewProblem : public Commands, public ::testing::WithParamInterface<ProblemCase> {};

// Every case plants the same assets and ends without a compiled shot. "error" says what the
// compiler met, and "problem" says what the user has to do about it.
TEST_P(ShotPreviewProblem, NamesTheFix) {
    save_style();
    project.asset("hall", "location", "Hall", R"({"terrain_noun":"a hall"})");
    project.asset("bare", "location", "Bare place", std::nullopt);
    // zed is planted before amy, so the order of insertion cannot be what makes amy the expected
    // answer.
    project.asset("zed", "character", "Twin", R"({"garments":["a red cap"]})");
    project.asset("amy", "character", "Twin", R"({"garments":["a red cap"]})");
    project.asset("island", "location", "Isle", R"({"terrain_noun":"an island"})");
    json preview = shot_preview(GetParam().shot);
    EXPECT_EQ(preview["compiled"], nullptr);
    // For a lint error only the type and the first rule are compared, which leaves the wording of
    // the diagnostics free to change.
    if (GetParam().error.empty()) {
        EXPECT_EQ(preview["error"]["type"], "lint");
        EXPECT_EQ(preview["error"]["diagnostics"][0]["rule"], "bounded_location_noun");
    } else {
        EXPECT_EQ(preview["error"], json::parse(GetParam().error));
    }
    EXPECT_EQ(preview["problem"], json::parse(GetParam().problem));
}

// The first three cases share the error type unknownId but differ in the problem: a blank id means
// nothing was selected, an id without an asset is stale, and an asset without a payload needs its
// data filled in. In the missing sheet case zed is cast, yet amy is named, because the error
// carries only the name "Twin" and both have it.
INSTANTIATE_TEST_SUITE_P(
    Problems, ShotPreviewProblem,
    ::testing::Values(
        ProblemCase{"BlankLocation", shot_json(" "),
                    R"({"type":"unknownId","kind":"location","id":" "})",
                    R"({"type":"nothingSelected","field":"location"})"},
        ProblemCase{"DeletedLocation", shot_json("gone"),
                    R"({"type":"unknownId","kind":"location","id":"gone"})",
                    R"({"type":"staleBinding","kind":"location"})"},
        ProblemCase{"UnstructuredLocation", shot_json("bare"),
                    R"({"type":"unknownId","kind":"location","id":"bare"})",
                    R"({"type":"unstructuredAsset","assetId":"bare","name":"Bare place"})"},
        ProblemCase{"DeletedCastMember", shot_json("hall", json::array({member("gone")})),
                    R"({"type":"unknownId","kind":"character","id":"gone"})",
                    R"({"type":"staleBinding","kind":"character"})"},
        // A structured asset of another kind is as stale as a deleted one.
        ProblemCase{"LocationCastAsACharacter", shot_json("hall", json::array({member("hall")})),
                    R"({"type":"unknownId","kind":"character","id":"hall"})",
                    R"({"type":"staleBinding","kind":"character"})"},
        // Two characters of one name: the smaller id.
        ProblemCase{"MissingSheetNamesTheFirstOfTheName",
                    shot_json("hall", json::array({member("zed")}), "close_single", "distant"),
                    R"({"type":"missingReference","character":"Twin","why":"at Distant scale a )"
                    R"(figure is roughly 26-70 px tall, which cannot hold any described detail. )"
                    R"(Generate a character sheet first, or raise the scale."})",
                    R"({"type":"missingSheet","assetId":"amy","name":"Twin"})"},
        ProblemCase{"BlockingLint", shot_json("island"), "", R"({"type":"lintBlocked"})"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Commands, ShotPreviewChainFallsBackToTheIndexThenTheId) {
    save_style();
    project.asset("hall", "location", "Hall", R"({"terrain_noun":"a hall"})");
    // Neither cast member is a usable character. "hall" is a location but still has a name to
    // show; "gone" has no asset at all, so its id stands in for the name.
    json preview = shot_preview(shot_json("hall", json::array({member("hall"), member("gone")})));
    EXPECT_EQ(
        preview["refs"],
        json::parse(
            R"([{"role":"location","assetId":"hall","assetName":"Hall","hasStarredImage":false},)"
            R"({"role":"character","assetId":"hall","assetName":"Hall","hasStarredImage":false},)"
            R"({"role":"character","assetId":"gone","assetName":"gone","hasStarredImage":false}])"));
}

// --- asset previews -------------------------------------------------------------------

TEST_F(Commands, AssetPreviewOfAnUnstructuredVersionReadsNoStyle) {
    // No style is saved here, yet the problem is the unstructured asset: the payload is checked
    // before the style. Once the payload is "{}", the missing style is what gets reported.
    project.asset("c", "character", "Rowan", "");
    json preview = ok("promptkit_compile_asset_preview",
                      {{"projectId", project.id}, {"assetVersionId", "c-v1"}});
    EXPECT_EQ(preview, json::parse(R"({"compiled":null,"error":null,"problem":{"type":)"
                                   R"("unstructuredAsset","assetId":"c","name":"Rowan"},)"
                                   R"("predictedHeightPct":0.0,"refs":[]})"));
    project.sql("UPDATE asset_versions SET promptkit_json = '{}'");
    EXPECT_EQ(ok("promptkit_compile_asset_preview",
                 {{"projectId", project.id}, {"assetVersionId", "c-v1"}})["problem"],
              json::parse(R"({"type":"missingStyleBible"})"));
}

// A payload without a name of its own is named by its version, as the
// library names it, so the sheet compiles.
TEST_F(Commands, AssetPreviewNamesABlankCharacterByItsVersion) {
    save_style();
    project.asset("c", "character", "Rowan", R"({"name":" ","garments":["a red cap"]})");
    json preview = ok("promptkit_compile_asset_preview",
                      {{"projectId", project.id}, {"assetVersionId", "c-v1"}});
    EXPECT_EQ(preview["error"], nullptr);
    // The name in the payload is a single blank, so the "Rowan" in the prompt can only come from
    // the version row.
    EXPECT_TRUE(preview["compiled"]["prompt"].get<std::string>().ends_with(", Rowan, a red cap"))
        << preview;
    EXPECT_EQ(preview["compiled"]["width"], 1536);
    // An asset preview has no reference chain and no height to predict, even when it compiles.
    EXPECT_EQ(preview["refs"], json::array());
    EXPECT_EQ(preview["predictedHeightPct"], 0.0);
}

TEST_F(Commands, AssetPreviewFailures) {
    save_style();
    project.asset("c", "character", "Rowan", R"({"name":"Rowan"})");
    json preview = ok("promptkit_compile_asset_preview",
                      {{"projectId", project.id}, {"assetVersionId", "c-v1"}});
    // A payload that parses but lacks a field still gives a successful reply, and the problem
    // repeats the name of that field.
    EXPECT_EQ(preview["error"],
              json::parse(R"({"type":"missingField","ty":"Character","field":"garments"})"));
    EXPECT_EQ(preview["problem"], json::parse(R"({"type":"nothingSelected","field":"garments"})"));
    // The n could begin null, but the o at column 2 cannot follow it. This is not JSON at all, so
    // the call itself fails.
    project.sql("UPDATE asset_versions SET promptkit_json = 'nope'");
    EXPECT_EQ(failure("promptkit_compile_asset_preview",
                      {{"projectId", project.id}, {"assetVersionId", "c-v1"}}),
              "Invalid input: this asset's structured data could not be read: expected ident at "
              "line 1 column 2");
    // The list has to survive the broken payload and shows the asset as not structured.
    EXPECT_EQ(ok("promptkit_list_assets", {{"projectId", project.id}})[0]["structured"], false);
}

}  // namespace
}  // namespace tolvane::promptkit
