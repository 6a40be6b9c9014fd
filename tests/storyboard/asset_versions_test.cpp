/*
 * Checks the life of an asset's versions: adding, editing, relabelling, snapshotting, deleting and
 * switching template mode. Each test starts from three versions with the last one current, acts
 * through the version functions, and then reads the asset again or queries single columns to see
 * what was stored. Ownership hangs on the asset's row, so a test changes project_id there to make
 * the versions foreign. Content edits are limited to the current version, while labels may change
 * on past ones too.
 */
#include "storyboard/asset_versions.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "storyboard/asset_store.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;

// An asset with versions 1 to 3, version 3 current.
class AssetVersions : public StoryboardTest {
protected:
    void SetUp() override {
        StoryboardTest::SetUp();
        asset = value_of(create_asset(
            {.project_id = id, .asset_type = AssetType::Character, .name = "Mara"}, clock));
        v1 = asset.versions[0].id;
        v2 = add("Mara 2").id;
        v3 = add("Mara 3").id;
    }
    AssetVersion add(std::string name) {
        tick();
        return value_of(create_asset_version(
            {.project_id = id, .asset_id = asset.id, .name = std::move(name)}, clock));
    }
    Asset reread() { return value_of(get_asset(id, asset.id)); }
    // The name goes into the SELECT as it stands, so it may be an expression: callers pass
    // lora_binding IS NULL or a COALESCE as well as plain column names.
    std::string column(std::string_view name, std::string_view version_id) {
        return scalar(
            fmt::format("SELECT {} FROM asset_versions WHERE id = '{}'", name, version_id));
    }

    // Holds the state from before v2 and v3 were added: its versions list has only v1 and its
    // updated_at is the creation time. Use reread for the present state.
    Asset asset;
    std::string v1, v2, v3;
};

TEST_F(AssetVersions, CreateSupersedesTheCurrentAndBecomesCurrent) {
    const AssetVersion v4 = add("Mara 4");
    EXPECT_EQ(v4.version_number, 4);
    EXPECT_EQ(v4.supersedes_version_id, v3);
    EXPECT_EQ(v4.label, "");
    EXPECT_FALSE(v4.template_enabled);
    EXPECT_FALSE(v4.template_fields);
    EXPECT_EQ(column("tags", v4.id), "[]");
    EXPECT_EQ(column("lora_binding IS NULL", v4.id), "1");
    const Asset now = reread();
    EXPECT_EQ(now.current_version_id, v4.id);
    EXPECT_EQ(now.updated_at, v4.created_at);
    EXPECT_EQ(now.versions[1].name, "Mara 3");
}

TEST_F(AssetVersions, OwnershipAndExistenceRefusals) {
    // Only the asset's row is moved; the version rows are left alone, yet the version calls are
    // refused as well, since a version belongs to whatever project its asset does.
    exec("UPDATE assets SET project_id = 'elsewhere'");
    EXPECT_EQ(error_of(create_asset_version({.project_id = id, .asset_id = asset.id}, clock)),
              "Database error: asset does not belong to this project");
    EXPECT_EQ(error_of(snapshot_asset_version({.project_id = id, .asset_id = asset.id}, clock)),
              "Database error: asset does not belong to this project");
    EXPECT_EQ(error_of(update_asset_version_label({.project_id = id, .version_id = v2})),
              "Database error: version does not belong to this project");
    EXPECT_EQ(error_of(delete_asset_version({.project_id = id, .version_id = v2}, clock)),
              "Database error: version does not belong to this project");
    // Restored so that the next calls fail on the missing id alone, not on ownership.
    exec("UPDATE assets SET project_id = '" + id + "'");
    EXPECT_EQ(error_of(create_asset_version({.project_id = id, .asset_id = "nope"}, clock)),
              "Database error: Query returned no rows");
    EXPECT_EQ(error_of(update_asset_version_label({.project_id = id, .version_id = "nope"})),
              "Database error: Query returned no rows");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "3");
}

TEST_F(AssetVersions, OnlyTheCurrentVersionIsEdited) {
    const std::string immutable =
        "Database error: only the current version can be updated; past versions are immutable";
    EXPECT_EQ(error_of(update_asset_version(
                  {.project_id = id, .asset_id = asset.id, .version_id = v2, .name = "x"}, clock)),
              immutable);
    EXPECT_EQ(error_of(update_asset_version_template_state(
                  {.project_id = id, .version_id = v2, .template_enabled = false})),
              immutable);
    // v3 is current, so here it is the mismatched asset id that fails the call.
    EXPECT_EQ(error_of(update_asset_version(
                  {.project_id = id, .asset_id = "other", .version_id = v3, .name = "x"}, clock)),
              "Database error: version does not belong to this project/asset");

    exec(
        "UPDATE asset_versions SET description = 'old', label = 'teen', "
        "promptkit_json = '{\"k\":1}' WHERE id = '" +
        v3 + "'");
    tick();
    // An edit does not merge: the omitted description goes from old to empty, so a caller that
    // changes only the name must send the description again. Label, version number and
    // promptkit_json are outside the edit and stay.
    const AssetVersion edited = value_of(update_asset_version({.project_id = id,
                                                               .asset_id = asset.id,
                                                               .version_id = v3,
                                                               .name = "Mara III",
                                                               .tags = {"a"}},
                                                              clock));
    EXPECT_EQ(edited.name, "Mara III");
    EXPECT_EQ(edited.description, "");
    EXPECT_EQ(edited.label, "teen");
    EXPECT_EQ(edited.version_number, 3);
    EXPECT_EQ(column("promptkit_json", v3), R"({"k":1})");
    EXPECT_NE(reread().updated_at, asset.updated_at);
}

TEST_F(AssetVersions, RelabelAnyVersionWithoutTouchingTheAsset) {
    const std::string before = reread().updated_at;
    EXPECT_EQ(
        value_of(update_asset_version_label({.project_id = id, .version_id = v1, .label = "child"}))
            .label,
        "child");
    // Leaving the label out clears it and does not keep the old one. The call takes no clock, in
    // line with the asset's updated_at staying as it was.
    EXPECT_EQ(value_of(update_asset_version_label({.project_id = id, .version_id = v1})).label, "");
    EXPECT_EQ(reread().updated_at, before);
}

TEST_F(AssetVersions, SnapshotLocksInTheCurrentAndCopiesIt) {
    // The columns get values that differ from those of a new version, so one that the copy missed
    // would show. A template_enabled of 7 reads back as true: nonzero counts as on.
    exec(
        "UPDATE asset_versions SET description = 'd', tags = '[\"x\"]', lora_binding = 'l', "
        "template_enabled = 7, template_fields = '{}', shot_prompt = 'sp', change_note = 'cn', "
        "label = 'old', promptkit_json = 'pk' WHERE id = '" +
        v3 + "'");
    tick();
    // The given label goes to the version being locked in, v3, and not to the copy. The copy,
    // version 4, takes over the content but starts with an empty label and change_note, while v3
    // keeps its own note.
    const AssetVersion fresh = value_of(
        snapshot_asset_version({.project_id = id, .asset_id = asset.id, .label = "adult"}, clock));
    EXPECT_EQ(fresh.version_number, 4);
    EXPECT_EQ(fresh.supersedes_version_id, v3);
    EXPECT_EQ(fresh.description, "d");
    EXPECT_EQ(fresh.tags, std::vector<std::string>({"x"}));
    EXPECT_EQ(fresh.lora_binding, "l");
    EXPECT_TRUE(fresh.template_enabled);
    EXPECT_EQ(fresh.template_fields, "{}");
    EXPECT_EQ(fresh.shot_prompt, "sp");
    EXPECT_EQ(fresh.change_note, "");
    EXPECT_EQ(fresh.label, "");
    EXPECT_EQ(column("promptkit_json", fresh.id), "pk");
    EXPECT_EQ(column("label", v3), "adult");
    EXPECT_EQ(column("change_note", v3), "cn");
    EXPECT_EQ(reread().current_version_id, fresh.id);

    ASSERT_TRUE(snapshot_asset_version({.project_id = id, .asset_id = asset.id}, clock));
    EXPECT_EQ(column("label", fresh.id), "");

    exec("UPDATE assets SET current_version_id = NULL");
    EXPECT_EQ(error_of(snapshot_asset_version({.project_id = id, .asset_id = asset.id}, clock)),
              "Database error: asset has no current version to snapshot");
}

TEST_F(AssetVersions, DeletingTheCurrentMakesTheNextHighestCurrent) {
    tick();
    ASSERT_TRUE(delete_asset_version({.project_id = id, .version_id = v3}, clock));
    Asset now = reread();
    EXPECT_EQ(now.current_version_id, v2);
    EXPECT_NE(now.updated_at, asset.updated_at);
    // The next number is the highest one left plus one, so after v3 is deleted the number 3 is
    // given out again. A version number can thus mean different versions over time; hold on to the
    // id instead.
    EXPECT_EQ(add("again").version_number, 3);

    const std::string updated_at = reread().updated_at;
    // v2 is a past version again, since the one just added took over the pointer; deleting it
    // needs no successor.
    ASSERT_TRUE(delete_asset_version({.project_id = id, .version_id = v2}, clock));
    now = reread();
    EXPECT_NE(now.current_version_id, v2);
    EXPECT_EQ(now.updated_at, updated_at);
    EXPECT_TRUE(delete_asset_version({.project_id = id, .version_id = "nope"}, clock));
}

TEST_F(AssetVersions, VersionOneIsPermanent) {
    // v1 is not current here, so the refusal does not depend on the pointer. It is reported as
    // invalid input, not as a database error.
    EXPECT_EQ(error_of(delete_asset_version({.project_id = id, .version_id = v1}, clock)),
              "Invalid input: v1 cannot be deleted — it's the asset's permanent origin");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "3");
}

TEST_F(AssetVersions, DeletingTheLastRemainingVersionIsRefusedNotCommittedWithoutACurrent) {
    // A database whose version 1 went missing: the current version has no successor.
    exec("DELETE FROM asset_versions WHERE id IN ('" + v1 + "', '" + v2 + "')");
    // With no version to take over the pointer, the call must leave both the row and the pointer
    // to v3 in place. Otherwise the asset would name a version that no longer exists.
    EXPECT_EQ(error_of(delete_asset_version({.project_id = id, .version_id = v3}, clock)),
              "Database error: asset has no other version to make current");
    EXPECT_EQ(reread().current_version_id, v3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "1");
}

TEST_F(AssetVersions, DeleteRemovesTheReferenceFilesAfterTheCommit) {
    // Three states of an image: file present, file missing, and no path stored. The last two must
    // not make the delete fail.
    for (const auto& [image, file] :
         {std::pair{"r1", "'r1.png'"}, std::pair{"r2", "'r2.png'"}, std::pair{"r3", "NULL"}}) {
        exec(fmt::format(
            "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
            "image_path, created_at) VALUES ('{}', '{}', '{}', 'rendered', {}, 't')",
            image, v2, id, file));
    }
    testing::write_file(reference_images_dir(id) / "r1.png", "png");  // r2.png already gone
    exec(
        "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
        "end_paragraph_id, subject_asset_version_id, created_at, updated_at) "
        "VALUES ('s1', '" +
        id + "', 'f', 'a', 'b', '" + v2 + "', 't', 't')");
    ASSERT_TRUE(delete_asset_version({.project_id = id, .version_id = v2}, clock));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images"), "0");
    EXPECT_FALSE(fs::exists(reference_images_dir(id) / "r1.png"));
    // Deleting one version leaves the shot's subject slot pointing at its id, unlike delete_asset,
    // which clears such slots. Code that reads shots has to cope with an id that has no version.
    EXPECT_EQ(scalar("SELECT subject_asset_version_id FROM storyboard_shots"), v2);
}

struct TemplateCase {
    bool enabled;
    std::optional<std::string> fields;
    std::string stored;  // "NULL", or the stored text; or the error
};

class TemplateState : public AssetVersions, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateState, StoresFieldsOnlyInTemplateMode) {
    const TemplateCase& c = GetParam();
    auto result = update_asset_version_template_state({.project_id = id,
                                                       .version_id = v3,
                                                       .template_enabled = c.enabled,
                                                       .template_fields = c.fields});
    // Only a prefix is compared, because details of the JSON error follow it. For the case that
    // asks for template mode, a flag still at 0 shows that the refused call did not switch it on.
    if (c.stored.starts_with("Invalid input")) {
        EXPECT_TRUE(error_of(result).starts_with(c.stored)) << error_of(result);
        EXPECT_EQ(column("template_enabled", v3), "0");
        return;
    }
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(result->template_enabled, c.enabled);
    // COALESCE turns a database NULL into the word NULL, so it can be told from stored empty text.
    EXPECT_EQ(column("COALESCE(template_fields, 'NULL')", v3), c.stored);
}

// In template mode valid JSON is kept character for character, spaces and newline included, and
// need not be an object: an array and null pass. The empty string is stored as it is, but three
// spaces are refused. Fields are checked even when template mode is being turned off: a valid
// object is then dropped to NULL, while a broken one fails the call.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateState,
    ::testing::Values(TemplateCase{true, R"({"fields":{"a":"b"}})", R"({"fields":{"a":"b"}})"},
                      TemplateCase{false, R"({"fields":{}})", "NULL"},
                      TemplateCase{true, std::nullopt, "NULL"}, TemplateCase{true, "", ""},
                      TemplateCase{true, " [1, \"x\"]\n", " [1, \"x\"]\n"},
                      TemplateCase{true, "null", "null"},
                      TemplateCase{false, "{\"fields\":",
                                   "Invalid input: template_fields is not "
                                   "valid JSON: "},
                      TemplateCase{true, "   ",
                                   "Invalid input: template_fields is not valid JSON: "}));

}  // namespace
}  // namespace tolvane::storyboard
