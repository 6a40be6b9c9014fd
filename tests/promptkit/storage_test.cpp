// The prompt kit's storage against a real project database: the style
// bible, the library with its index and starred images, the shot's mode and
// payload, the asset payloads, and the rendered reference images.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "infra/clock.hpp"
#include "infra/json/codec.hpp"
#include "promptkit/asset_payload.hpp"
#include "promptkit/compile_inputs.hpp"
#include "promptkit/library.hpp"
#include "promptkit/style_bible_store.hpp"
#include "promptkit_compiler/style_presets.hpp"
#include "promptkit_project.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/library_rows.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/rendered_reference_image.hpp"
#include "storyboard/shot_prompt_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {
namespace {

// GoogleTest builds a new fixture object for each test, so rows added by one test are not carried
// along in these members. `project` must be declared before `db`: members are initialised in
// declaration order and `db` is opened from it. Destruction runs the other way round, so the
// handle goes before the project.
class Storage : public ::testing::Test {
protected:
    PromptkitProject project;
    storyboard::StoryboardDb db = project.db();
};

TEST_F(Storage, StyleBibleSavesOneRowLastWriterWins) {
    // Having no style bible is a success that holds no value, not an error. Callers have to tell
    // the two layers apart.
    EXPECT_EQ(load_style_bible(project.id).value(), std::nullopt);
    ManualClock clock;
    ASSERT_TRUE(save_style_bible(project.id, preset_shonen_manga(), clock));
    // The clock starts at 22:13:20, so the second save is stamped 22:13:25. Without the step both
    // saves would carry the same time, and the check on `updated_at` could not tell which one
    // wrote the row.
    clock.advance(std::chrono::seconds(5));
    StyleBible second = preset_cinematic_concept_art();
    // Fills the optional member, so that the comparison below covers a style with a line.
    second.line = "a hard line";
    ASSERT_TRUE(save_style_bible(project.id, second, clock));
    // The second save must replace the row of the first. A plain insert would leave two rows or
    // fail on a key.
    EXPECT_EQ(project.scalar("SELECT COUNT(*) FROM promptkit_style_bible"), "1");
    EXPECT_EQ(project.scalar("SELECT updated_at FROM promptkit_style_bible"),
              "2023-11-14T22:13:25+00:00");
    // Both sides are compared in their JSON form, so every written member counts and a mismatch
    // shows up as readable text.
    EXPECT_EQ(json::to_text(load_style_bible(project.id).value().value()), json::to_text(second));
    // Neither finding no style nor replacing one is worth a log line; the next test shows the case
    // that is.
    EXPECT_EQ(project.log_text(), "");
}

TEST_F(Storage, StyleBibleThatNoLongerReadsCountsAsNoneAndIsLogged) {
    ASSERT_TRUE(load_style_bible(project.id));  // the store's first opening makes its table
    // The text is well-formed JSON with the wrong type for `medium`, so it fails on the record's
    // shape and not on its syntax. The insert names no columns and depends on their order in the
    // table.
    project.sql("INSERT INTO promptkit_style_bible VALUES (?1, '{\"medium\":1}', 't')", project.id);
    // The unreadable row is reported exactly like a missing one, which leaves the log as the place
    // where the difference can be seen.
    EXPECT_EQ(load_style_bible(project.id).value(), std::nullopt);
    const std::string log = project.log_text();
    // Searches for a part of the log and stops after `invalid type`, so the rest of the reader's
    // message is left open.
    EXPECT_NE(log.find("[WARN] [promptkit] style bible did not deserialize \u2014 treating the "
                       "project as having none project_id=" +
                       project.id + " error=invalid type"),
              std::string::npos)
        << log;
}

// --- the library ------------------------------------------------------------------

struct IndexCase {
    std::string name;
    std::string type;
    // `nullopt` and an empty string are separate inputs with the same outcome: unstructured, and
    // nothing logged.
    std::optional<std::string> payload;
    bool structured;
    std::string record_name;  // empty: in no record map
    // True for a payload that has content but cannot be read as its type. A blank payload is an
    // ordinary state and stays quiet.
    bool logged;
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the project and database from `Storage` and adds the parameter, hence `WithParamInterface`
// in place of `TestWithParam`, which would bring in a second `Test` base.
class LibraryIndex : public Storage, public ::testing::WithParamInterface<IndexCase> {};

// Looks through the three record maps and returns the name from the first one that has the id. The
// empty result means that no map has it, which is what an unstructured asset must give.
std::string record_name(const PromptkitLibrary& library, const std::string& id) {
    if (auto c = library.characters.find(id); c != library.characters.end()) return c->second.name;
    if (auto l = library.locations.find(id); l != library.locations.end()) return l->second.name;
    if (auto i = library.items.find(id); i != library.items.end()) return i->second.name;
    return "";
}

TEST_P(LibraryIndex, ReadsEachPayloadAsItsType) {
    const IndexCase& c = GetParam();
    project.asset("a1", c.type, "Version name", c.payload);
    auto library = load_library(db, project.id);
    // Has to be an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(library) << library.error().display();
    // `at` throws if the id is missing, so an asset must be in the index even when its payload is
    // unreadable.
    const AssetIndexEntry& entry = library->index.at("a1");
    // The index shows the version's name even if the payload has its own: for `{"name":" Ana "}`
    // the entry stays `Version name` while the record says ` Ana `.
    EXPECT_EQ(entry.name, "Version name");
    EXPECT_EQ(entry.asset_type, c.type);
    EXPECT_EQ(entry.structured, c.structured);
    EXPECT_EQ(record_name(*library, "a1"), c.record_name);
    // The search result is turned into a bool and compared with `logged`, so the quiet cases fail
    // if the warning does appear.
    EXPECT_EQ(project.log_text().find("structured payload did not deserialize \u2014 treating "
                                      "this asset as unstructured asset_id=a1 asset_type=" +
                                      c.type) != std::string::npos,
              c.logged)
        << project.log_text();
}

// Blank text, including spaces and line feeds, counts as no payload, whereas `{}` is a record with
// nothing filled in and takes its name from the version. A name is tested for blankness but not
// trimmed: two spaces are replaced, while ` Ana ` keeps its spaces. The location in array form
// gives its name as the second element and may stop after three, unlike the style bible's array,
// which must be complete.
INSTANTIATE_TEST_SUITE_P(
    Payloads, LibraryIndex,
    ::testing::Values(IndexCase{"Null", "character", std::nullopt, false, "", false},
                      IndexCase{"Empty", "character", "", false, "", false},
                      IndexCase{"SpacesAndLineFeeds", "location", " \n \n", false, "", false},
                      IndexCase{"EmptyObjectTakesTheVersionName", "character", "{}", true,
                                "Version name", false},
                      IndexCase{"BlankNameTakesTheVersionName", "character", R"({"name":"  "})",
                                true, "Version name", false},
                      IndexCase{"NameKeptWithItsSpaces", "character", R"({"name":" Ana "})", true,
                                " Ana ", false},
                      IndexCase{"LocationAsAnArray", "location", R"(["x","Hall","a plain"])", true,
                                "Hall", false},
                      IndexCase{"ItemRecord", "item", R"({"name":"Lamp"})", true, "Lamp", false},
                      IndexCase{"UnreadableIsUnstructured", "location", "{", false, "", true},
                      IndexCase{"WrongShapeIsUnstructured", "character", R"({"garments":"a coat"})",
                                false, "", true}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Storage, LibraryFillsIdsAndOrdersByAssetId) {
    // Inserted before `a`, so the order checked below cannot come from insertion. The id inside
    // the payload must lose to the asset's own id.
    project.asset("b", "character", "Bee", R"({"id":"spoofed"})");
    project.asset("a", "character", "Ay", std::nullopt);
    // An asset row with no version at all. It still gets an index entry, with an empty name, which
    // gives `c:` below.
    project.sql(
        "INSERT INTO assets (id, project_id, asset_type, created_at, updated_at) VALUES "
        "('c', ?1, 'item', 't', 't')",
        project.id);
    // Belongs to another project and must not turn up in the list.
    project.sql(
        "INSERT INTO assets (id, project_id, asset_type, created_at, updated_at) VALUES "
        "('other', 'another-project', 'item', 't', 't')");
    auto library = load_library(db, project.id).value();
    std::vector<std::string> ids;
    for (const auto& [id, entry] : library.index) ids.push_back(id + ":" + entry.name);
    EXPECT_EQ(ids, (std::vector<std::string>{"a:Ay", "b:Bee", "c:"}));
    EXPECT_EQ(library.characters.at("b").id, "b");
    EXPECT_FALSE(library.characters.at("b").ref_image);
}

// Version 2 is current, but its starred image is still generating and its other image is an
// unstarred error, so neither counts. The search then goes to the highest version that has a
// starred, rendered image: version 3 wins over version 1 and gives `img3`.
TEST_F(Storage, StarredImageOfTheCurrentVersionThenTheHighestVersion) {
    project.asset("loc", "location", "Hall", "{}");
    project.version("loc", 2, "Hall", "{}");
    project.version("loc", 3, "Hall", "{}");
    project.image("img1", "loc-v1", "rendered", true);
    project.image("img3", "loc-v3", "rendered", true);
    project.image("img2-generating", "loc-v2", "generating", true);
    project.image("img2-error", "loc-v2", "error", false);
    project.make_current("loc", 2);
    EXPECT_EQ(storyboard::starred_reference_image(db, "loc").value(), "img3");
    // The library takes its plate from the same rule, so the two must agree.
    EXPECT_EQ(load_library(db, project.id).value().locations.at("loc").plate_image, "img3");
    // Now the current version has a usable image of its own, and it wins although version 3 is
    // higher.
    project.make_current("loc", 1);
    EXPECT_EQ(storyboard::starred_reference_image(db, "loc").value(), "img1");
    project.sql("UPDATE asset_reference_images SET starred = 0");
    EXPECT_EQ(storyboard::starred_reference_image(db, "loc").value(), std::nullopt);
    // The one star left is on an image that is not rendered, so there is nothing to return. A star
    // alone is not enough.
    project.sql("UPDATE asset_reference_images SET starred = 1 WHERE id = 'img2-generating'");
    EXPECT_EQ(storyboard::starred_reference_image(db, "loc").value(), std::nullopt);
}

// --- the shot's mode and payload -----------------------------------------------------

TEST_F(Storage, ShotModeAndPayloadAreIndependent) {
    project.shot("s1", project.id);
    ManualClock clock;
    // For the mode and for the text, `nullopt` means leave the column as it is. The text is
    // deliberately not JSON: this layer stores it unparsed and untrimmed, and reading it is left
    // to `parse_shot`.
    ASSERT_TRUE(storyboard::write_shot_promptkit_payload(db, project.id, "s1", std::nullopt,
                                                         std::string(" {not read here} "), clock));
    ASSERT_TRUE(
        storyboard::write_shot_promptkit_payload(db, project.id, "s1", true, std::nullopt, clock));
    storyboard::ShotPayload stored = storyboard::read_shot_promptkit_payload(db, "s1").value();
    EXPECT_TRUE(stored.mode);
    EXPECT_EQ(stored.shot_json, " {not read here} ");
    EXPECT_EQ(project.scalar("SELECT updated_at FROM storyboard_shots"),
              "2023-11-14T22:13:20+00:00");
    // Switching the mode off must not clear the payload, so it is still there when the mode is
    // switched on again.
    ASSERT_TRUE(
        storyboard::write_shot_promptkit_payload(db, project.id, "s1", false, std::nullopt, clock));
    stored = storyboard::read_shot_promptkit_payload(db, "s1").value();
    EXPECT_FALSE(stored.mode);
    EXPECT_EQ(stored.shot_json, " {not read here} ");
}

TEST_F(Storage, ShotWritesRefuseAnotherProjectsShot) {
    project.shot("theirs", "another-project");
    // With neither a mode nor a text there is nothing to write, and the call succeeds even for an
    // unknown shot.
    EXPECT_TRUE(storyboard::write_shot_promptkit_payload(db, project.id, "ghost", std::nullopt,
                                                         std::nullopt));
    // A shot of another project gets the same answer as one that is gone, whether the mode or the
    // text is written.
    const std::string gone =
        "Invalid input: this shot no longer exists \u2014 reopen the storyboard and try again";
    EXPECT_EQ(error_text(storyboard::write_shot_promptkit_payload(db, project.id, "theirs", true,
                                                                  std::nullopt)),
              gone);
    EXPECT_EQ(error_text(storyboard::write_shot_promptkit_payload(db, project.id, "theirs",
                                                                  std::nullopt, std::string("{}"))),
              gone);
    // The read takes no project id and reports an unknown shot as a database error, unlike the
    // write.
    EXPECT_EQ(error_text(storyboard::read_shot_promptkit_payload(db, "ghost")),
              "Database error: Query returned no rows");
}

// The mode and the payload are one write: a payload that fails takes the
// mode switch down with it.
TEST_F(Storage, AFailedPayloadWriteKeepsTheOldMode) {
    project.shot("s1", project.id);
    // Fires on updates of the payload column alone, so a separate update of the mode would go
    // through. `RAISE(ABORT)` undoes just the failing statement; a mode written by an earlier
    // statement would stay unless the whole write is rolled back.
    project.sql(
        "CREATE TRIGGER refuse_payload BEFORE UPDATE OF promptkit_shot ON storyboard_shots BEGIN "
        "SELECT RAISE(ABORT, 'payload refused'); END");
    EXPECT_EQ(error_text(storyboard::write_shot_promptkit_payload(db, project.id, "s1", true,
                                                                  std::string("{}"))),
              "Database error: payload refused");
    EXPECT_FALSE(storyboard::read_shot_promptkit_payload(db, "s1").value().mode);
}

// --- asset payloads --------------------------------------------------------------------

struct PayloadCase {
    std::string name;
    std::string version;
    std::string text;
    std::string error;   // empty: success
    std::string stored;  // the column afterwards
};

void PrintTo(const PayloadCase& c, std::ostream* out) {
    *out << c.name;
}

class AssetPayloadWrite : public Storage, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(AssetPayloadWrite, StoresTheTrimmedTextOfItsType) {
    const PayloadCase& c = GetParam();
    // The column starts with a known text, so a refused write can be recognised by `before` still
    // being there.
    project.asset("loc", "location", "Hall", "{\"name\":\"before\"}");
    auto written = write_asset_payload(db, c.version, c.text);
    EXPECT_EQ(written ? std::string() : written.error().display(), c.error);
    // The query needs no WHERE clause because this project has a single asset version. A second
    // one would make the answer ambiguous.
    EXPECT_EQ(project.scalar("SELECT promptkit_json FROM asset_versions"), c.stored);
}

// Trimming goes beyond ASCII: the no-break space before `{}` is removed too. Text that is blank
// after trimming clears the column and is not parsed, or it would fail as malformed. Other text is
// checked against the asset's type, so a bad `lit_fraction` is refused under the location's rules.
// An unknown version gives a database error with text, but the message about reopening the asset
// when the text is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, AssetPayloadWrite,
    ::testing::Values(
        PayloadCase{"TrimsTheObject", "loc-v1", " \u00a0{}\n ", "", "{}"},
        PayloadCase{"EmptyClears", "loc-v1", "", "", ""},
        PayloadCase{"SpacesClear", "loc-v1", "   ", "", ""},
        PayloadCase{"MalformedStoresNothing", "loc-v1", "{",
                    "Invalid input: this location's structured data is malformed: EOF while "
                    "parsing an object at line 1 column 1",
                    "{\"name\":\"before\"}"},
        PayloadCase{"WrongTypeForTheAsset", "loc-v1", R"({"lit_fraction":"all"})",
                    "Invalid input: this location's structured data is malformed: unknown variant "
                    "`all`, expected one of `most`, `some`, `minority` at line 1 column 21",
                    "{\"name\":\"before\"}"},
        PayloadCase{"UnknownVersionWithText", "ghost", "{}",
                    "Database error: Query returned no rows", "{\"name\":\"before\"}"},
        PayloadCase{"UnknownVersionEmpty", "ghost", "",
                    "Invalid input: this asset version no longer exists \u2014 reopen the asset "
                    "and try again",
                    "{\"name\":\"before\"}"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Storage, AssetPayloadReadsAndTheStructuredAsset) {
    project.asset("c", "character", "Rowan", std::nullopt);
    // A version without a payload reads as an empty string, while an unknown version is an error.
    EXPECT_EQ(storyboard::read_asset_payload(db, "c-v1").value(), "");
    EXPECT_EQ(error_text(storyboard::read_asset_payload(db, "ghost")),
              "Database error: Query returned no rows");
    project.version("c", 2, "Rowan II", R"({"name":""})");
    storyboard::StructuredAsset asset = storyboard::load_structured_asset(db, "c-v2").value();
    EXPECT_EQ(asset.asset_id, "c");
    EXPECT_EQ(asset.asset_type, "character");
    // The payload comes back as stored, blank name included. Filling in the version's name is left
    // to later steps, which is why that name is returned beside it.
    EXPECT_EQ(asset.payload, R"({"name":""})");
    EXPECT_EQ(asset.version_name, "Rowan II");
    EXPECT_EQ(error_text(storyboard::load_structured_asset(db, "ghost")),
              "Database error: Query returned no rows");
}

// --- rendered reference images ------------------------------------------------------

class ReferenceImages : public Storage {
protected:
    void SetUp() override {
        project.asset("c", "character", "Rowan", "{}");
        refs = storyboard::reference_images_dir(project.id);
        // Also creates the missing parents, which the next lines need to write into `sub` and
        // beside the references folder.
        std::filesystem::create_directories(refs / "sub");
        // The length is given because the text contains a NUL, where a plain C string would end
        // after `PNG`. A reader that stops at a NUL would lose the last two bytes.
        std::ofstream(refs / "sub" / "sheet.png", std::ios::binary) << std::string("PNG\0x", 5);
        std::ofstream(refs.parent_path() / "outside.png") << "secret";
        // The link lies inside the folder and its target outside, so the path text alone gives no
        // hint that it leads out.
        std::filesystem::create_symlink(refs.parent_path() / "outside.png", refs / "link.png");
    }
    // Adds an image row and reads it at once, with `bytes:` marking success. The id is always
    // `img`, so a test that calls this twice has to delete the row in between.
    std::string read(std::string_view status, std::optional<std::string> path) {
        project.image("img", "c-v1", status, false, std::move(path));
        auto bytes = storyboard::read_rendered_reference_image(db, project.id, "img");
        return bytes ? "bytes:" + *bytes : bytes.error().display();
    }
    std::filesystem::path refs;
};

TEST_F(ReferenceImages, ReadsARenderedFile) {
    // Eleven is the six characters of `bytes:` plus the five of the file, NUL included.
    EXPECT_EQ(read("rendered", "sub/sheet.png"), std::string("bytes:PNG\0x", 11));
}

TEST_F(ReferenceImages, RefusesAnImageStillGenerating) {
    // The path would be refused on its own account, but the answer is about the status: that is
    // checked before the path is looked at.
    EXPECT_EQ(read("generating", "../../project.db"),
              "Invalid input: a reference in this chain is not yet rendered \u2014 wait for it to "
              "finish");
}

TEST_F(ReferenceImages, AMissingFileIsAReadFailure) {
    EXPECT_EQ(read("rendered", "gone.png"),
              "I/O error: reference image read failed (No such file or directory (os error 2)) "
              "\u2014 regenerate it from the Library");
}

// A stored path never leads out of the references folder, by ".." or by a link.
TEST_F(ReferenceImages, AStoredPathStaysInsideTheReferencesFolder) {
    // Refused for the `..` itself, with a different message from the link below, which has to be
    // followed to be found out.
    EXPECT_EQ(read("rendered", "../../project.db"),
              "I/O error: reference image read failed (Invalid path '../../project.db': '..' is "
              "not allowed) \u2014 regenerate it from the Library");
    project.sql("DELETE FROM asset_reference_images");
    EXPECT_EQ(read("rendered", "link.png"),
              "I/O error: reference image read failed (Invalid path 'link.png': it leads outside "
              "the project) \u2014 regenerate it from the Library");
    project.sql("DELETE FROM asset_reference_images");
    // An absolute path is refused even though this one points to a real file inside the folder.
    // The folder differs by project, so the test computes where the reason must start: after the
    // fixed opening, the path, and the three characters of quote, colon and space.
    EXPECT_EQ(read("rendered", (refs / "sub" / "sheet.png").string()).find("absolute paths"),
              std::string("I/O error: reference image read failed (Invalid path '").size() +
                  (refs / "sub" / "sheet.png").string().size() + 3);
}

TEST_F(ReferenceImages, UnknownImageIsADatabaseError) {
    EXPECT_EQ(error_text(storyboard::read_rendered_reference_image(db, project.id, "ghost")),
              "Database error: Query returned no rows");
}

// --- the compile entry points -----------------------------------------------------------

TEST(ParseShot, TheCallersQualityReplacesTheStoredOne) {
    // Builds shots that differ in nothing but the stored quality, so any change in the result
    // comes from that or from the caller.
    auto text = [](std::string_view quality) {
        return R"({"location_id":"l","cast":[],"item_ids":[],"beat":"","framing":"pov",)"
               R"("subject_scale":"medium","camera_height":"eye","quality":")" +
               std::string(quality) + "\"}";
    };
    // With no quality from the caller the result is Draft, although the text says `final`. The
    // stored value is not a fallback.
    EXPECT_EQ(parse_shot(text("final"), std::nullopt).value().quality, Quality::Draft);
    EXPECT_EQ(parse_shot(text("final"), storyboard::ComfyQuality::Draft).value().quality,
              Quality::Draft);
    EXPECT_EQ(parse_shot(text("draft"), storyboard::ComfyQuality::Final).value().quality,
              Quality::Final);
    // The `n` could begin `null`, so the reader gives up at the second character, hence column 2.
    EXPECT_EQ(error_text(parse_shot("nope", std::nullopt)),
              "Invalid input: this shot's structured data could not be read: expected ident at "
              "line 1 column 2");
}

struct AssetReferenceCase {
    std::string name;
    std::string type;
    std::string payload;
    std::string expected;  // the prompt's start, the compile error, or the failure
};

void PrintTo(const AssetReferenceCase& c, std::ostream* out) {
    *out << c.name;
}

class AssetReference : public ::testing::TestWithParam<AssetReferenceCase> {};

TEST_P(AssetReference, PicksTheCompilerByType) {
    const AssetReferenceCase& c = GetParam();
    // With palette and light logic empty, the expected prompts run straight from `ink` to the
    // subject.
    StyleBible style{"ink", "", "", std::nullopt, Aspect::Square};
    auto compiled = compile_asset_reference(c.type, c.payload, "Version name", style);
    std::string got;
    // The result has two layers. The outer one fails when the payload cannot be read or the type
    // has no compiler; the inner one holds the compiler's own refusal. The outer layer must be
    // checked first, since the next branch dereferences it.
    if (!compiled) {
        got = compiled.error().display();
    } else if (!*compiled) {
        got = "compile error: " + display(compiled->error());
    } else {
        // Cuts the prompt to the length of the expected text, so this compares the beginning alone
        // and later wording may change freely.
        got = (*compiled)->prompt.substr(0, c.expected.size());
    }
    EXPECT_EQ(got, c.expected);
}

// `{}` is readable for an item and fails inside the compiler, while `nope` fails before any
// compiler runs; the `compile error: ` prefix shows which layer refused. The `prop` case has a
// readable payload, so its error can only come from the type.
INSTANTIATE_TEST_SUITE_P(
    Types, AssetReference,
    ::testing::Values(
        AssetReferenceCase{"Character", "character", R"({"name":"Ana","garments":["a red cap"]})",
                           "ink, turnaround character reference sheet"},
        // A blank payload name takes the version's, so the sheet still compiles.
        AssetReferenceCase{"CharacterNamedByItsVersion", "character",
                           R"({"name":" ","garments":["a red cap"]})",
                           "ink, turnaround character reference sheet, the same character"},
        AssetReferenceCase{"Location", "location", R"({"terrain_noun":"a salt flat"})",
                           "ink, a salt flat, deep focus"},
        AssetReferenceCase{"Item", "item", R"({"description":"a brass lamp"})",
                           "ink, prop reference sheet"},
        AssetReferenceCase{"CompileErrorInside", "item", "{}",
                           "compile error: Item is missing required field `description`"},
        AssetReferenceCase{"NotJson", "character", "nope",
                           "Invalid input: this asset's structured data could not be read: "
                           "expected ident at line 1 column 2"},
        AssetReferenceCase{"NoCompiler", "prop", "{}",
                           "Invalid input: there is no reference-image compiler for a 'prop' "
                           "asset"}),
    [](const auto& param_info) { return param_info.param.name; });

// Here the payload has no `name` key at all, where the case above has a blank one. The version's
// name fills the gap and stands between the views and the garments.
TEST(AssetReferenceName, TheVersionNameEntersTheSheet) {
    StyleBible style{"ink", "", "", std::nullopt, Aspect::Square};
    auto compiled =
        compile_asset_reference("character", R"({"garments":["a red cap"]})", "Mira", style)
            .value()
            .value();
    EXPECT_TRUE(compiled.prompt.ends_with("back view, Mira, a red cap")) << compiled.prompt;
}

}  // namespace
}  // namespace tolvane::promptkit
