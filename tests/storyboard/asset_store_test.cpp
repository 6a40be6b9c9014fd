/*
 * Checks reading, listing, updating and deleting assets together with the versions, reference
 * images and shots that hang on them. Assets and versions are made through the store's own calls,
 * while reference images, shots and damaged values are written with raw SQL; results are read back
 * through the store, through scalar queries or from the disk. Two tests change an asset's
 * project_id inside the same database, which gives a row that exists but is not owned. The order
 * among equal names relies on the clock step that the helpers take before each creation.
 */
#include "storyboard/asset_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "infra/paths.hpp"

#include "storyboard/asset_versions.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;

class AssetStore : public StoryboardTest {
protected:
    Asset make(std::string name, AssetType type = AssetType::Character) {
        tick();
        return value_of(
            create_asset({.project_id = id, .asset_type = type, .name = std::move(name)}, clock));
    }
    AssetVersion new_version(const Asset& asset, std::string name) {
        tick();
        return value_of(create_asset_version(
            {.project_id = id, .asset_id = asset.id, .name = std::move(name)}, clock));
    }
    // A reference-image row of the version and, when named, its file.
    void add_reference(const std::string& version_id, std::string_view image_id,
                       std::optional<std::string> file) {
        // The file name brings its own quotes, so a missing one becomes SQL NULL and not the text
        // 'NULL'. Only the bare name is stored; the file itself sits in the project's reference
        // image directory.
        exec(fmt::format(
            "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
            "image_path, created_at) VALUES ('{}', '{}', '{}', 'rendered', {}, 't')",
            image_id, version_id, id, file ? "'" + *file + "'" : "NULL"));
        if (file) testing::write_file(reference_images_dir(id) / *file, "png");
    }
};

TEST_F(AssetStore, NewAssetHasItsFirstVersionCurrent) {
    const Asset asset = value_of(create_asset({.project_id = id,
                                               .asset_type = AssetType::Item,
                                               .name = "Lamp",
                                               .tags = {"brass", "old \"one\""}},
                                              clock));
    ASSERT_EQ(asset.versions.size(), 1u);
    const AssetVersion& v1 = asset.versions[0];
    EXPECT_EQ(v1.version_number, 1);
    EXPECT_EQ(asset.current_version_id, v1.id);
    EXPECT_FALSE(v1.supersedes_version_id);
    EXPECT_FALSE(v1.template_enabled);
    EXPECT_EQ(v1.change_note, "");
    EXPECT_EQ(asset.created_at, asset.updated_at);
    EXPECT_EQ(asset.created_at, v1.created_at);
    EXPECT_EQ(scalar("SELECT tags FROM asset_versions"), R"(["brass","old \"one\""])");
    make("Plain");
    EXPECT_EQ(scalar("SELECT tags FROM asset_versions WHERE name = 'Plain'"), "[]");
}

TEST_F(AssetStore, GetChecksTheProject) {
    const Asset asset = make("Mara");
    EXPECT_EQ(error_of(get_asset(id, "nope")), "Database error: Query returned no rows");
    // The other project has a database without this asset, so the row is not found at all. The
    // ownership refusal needs the row to be in the opened database under a different project_id,
    // which the UPDATE below brings about.
    EXPECT_EQ(error_of(get_asset(other, asset.id)), "Database error: Query returned no rows");
    exec("UPDATE assets SET project_id = 'elsewhere'");
    const auto elsewhere = get_asset(id, asset.id);
    EXPECT_EQ(error_of(elsewhere), "Database error: asset does not belong to this project");
    EXPECT_EQ(elsewhere.error().database_cause(), DatabaseCause::NotInProject);
    const auto ghost = get_asset("ghost", asset.id);
    EXPECT_EQ(error_of(ghost), "Not found: Project database not found for 'ghost'");
    EXPECT_EQ(ghost.error().database_cause(), DatabaseCause::NoDatabase);
}

TEST_F(AssetStore, ListOrdersByCurrentNameBytewiseNewestFirstAmongEquals) {
    const Asset alpha = make("alpha");
    const Asset beta = make("Beta");
    const Asset orphan = make("zed");
    const Asset beta_again = make("Beta");
    // With no version behind its pointer the asset has no current name to sort by and comes ahead
    // of the rest, although it was made as zed.
    exec("UPDATE assets SET current_version_id = 'gone' WHERE id = '" + orphan.id + "'");
    new_version(alpha, "alpha");
    const auto listed = value_of(list_assets(id));
    std::vector<std::string> order;
    for (const Asset& asset : listed) order.push_back(asset.id);
    // Bytes decide, so capital B (0x42) comes before a (0x61) and both Betas precede alpha; the
    // later Beta is first of the two. Alpha's new version does not move it, because the name is
    // the same.
    EXPECT_EQ(order, std::vector<std::string>({orphan.id, beta_again.id, beta.id, alpha.id}));
    ASSERT_EQ(listed.back().versions.size(), 2u);
    EXPECT_EQ(listed.back().versions[0].version_number, 2);
    EXPECT_EQ(listed.back().versions[1].version_number, 1);
    EXPECT_TRUE(value_of(list_assets(other)).empty());
}

TEST_F(AssetStore, BadStoredValuesFailTheReadTagsDoNot) {
    const Asset asset = make("Mara");
    exec("UPDATE asset_versions SET tags = 'a,b'");
    EXPECT_TRUE(value_of(get_asset(id, asset.id)).versions[0].tags.empty());
    exec("PRAGMA ignore_check_constraints = ON; UPDATE assets SET asset_type = 'Style'");
    EXPECT_EQ(error_of(get_asset(id, asset.id)), "Database error: unknown asset type 'Style'");
    EXPECT_EQ(error_of(list_assets(id)), "Database error: unknown asset type 'Style'");
}

TEST(Tags, StoredTextReadsAsAnArrayOfStringsOrNothing) {
    EXPECT_EQ(tags_from_json(" \t[\"a\",\"b\"]\r\n"), std::vector<std::string>({"a", "b"}));
    // One element that is not a string, or text after the array, empties the whole result: an
    // array of "a" and 1 does not yield "a".
    for (std::string_view bad : {"a,b", "[\"a\",1]", "{}", "[\"a\"] x", "\"a\"", ""}) {
        EXPECT_TRUE(tags_from_json(bad).empty()) << bad;
    }
    EXPECT_EQ(tags_to_json({}).value(), "[]");
    EXPECT_EQ(tags_to_json({"a\nb", "c\\"}).value(), R"(["a\nb","c\\"])");
}

TEST_F(AssetStore, VersionHelpersReadNewestFirst) {
    const Asset asset = make("Mara");
    new_version(asset, "Mara 2");
    auto connection = db();
    const auto versions = value_of(load_asset_versions(connection, asset.id));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].version_number, 2);
    EXPECT_EQ(value_of(load_asset_version(connection, versions[1].id)).name, "Mara");
    EXPECT_EQ(error_of(load_asset_version(connection, "nope")),
              "Database error: Query returned no rows");
    EXPECT_TRUE(value_of(load_asset_versions(connection, "nope")).empty());
}

TEST_F(AssetStore, UpdateMovesThePointerToOwnVersionsOnly) {
    const Asset asset = make("Mara");
    const Asset stranger = make("Jon");
    new_version(asset, "Mara older");
    const std::string v1 = asset.versions[0].id;

    tick();
    // Without a current_version_id the update keeps the pointer, here on the version that
    // new_version made current.
    const Asset same = value_of(update_asset({.project_id = id, .asset_id = asset.id}, clock));
    EXPECT_NE(same.current_version_id, v1);
    const std::string updated_at = same.updated_at;

    tick();
    const Asset reverted = value_of(
        update_asset({.project_id = id, .asset_id = asset.id, .current_version_id = v1}, clock));
    EXPECT_EQ(reverted.current_version_id, v1);
    EXPECT_NE(reverted.updated_at, updated_at);
    // A version of another asset and an id that does not exist get the same refusal, so the
    // message does not tell the two apart.
    for (const std::string& bad : {stranger.versions[0].id, std::string("nope")}) {
        EXPECT_EQ(error_of(update_asset(
                      {.project_id = id, .asset_id = asset.id, .current_version_id = bad}, clock)),
                  "Database error: version does not belong to this asset");
    }
    EXPECT_EQ(error_of(update_asset({.project_id = id, .asset_id = "nope"}, clock)),
              "Database error: Query returned no rows");
}

TEST_F(AssetStore, DeleteSucceedsOnlyWhenTheAssetIsGone) {
    const Asset asset = make("Mara");
    const std::string v2 = new_version(asset, "Mara 2").id;
    add_reference(asset.versions[0].id, "r1", "r1.png");
    add_reference(v2, "r2", "r2.png");
    add_reference(v2, "r3", std::nullopt);
    exec(
        "INSERT INTO storyboard_shot_items (id, shot_id, asset_id, asset_version_id, "
        "created_at) VALUES ('i1', 's1', '" +
        asset.id + "', '" + v2 + "', 't')");

    // Deleting an id that has no row counts as success, since the asset is gone either way. A row
    // owned by another project is refused instead, and both versions stay.
    EXPECT_TRUE(delete_asset(id, "never-there"));
    exec("UPDATE assets SET project_id = 'elsewhere'");
    EXPECT_EQ(error_of(delete_asset(id, asset.id)),
              "Database error: asset does not belong to this project");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "2");
    exec("UPDATE assets SET project_id = '" + id + "'");

    ASSERT_TRUE(delete_asset(id, asset.id));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM assets"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images"), "0");
    // The shot item outlives the asset and the version it names, so these rows can hold ids with
    // nothing behind them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_items"), "1");
    EXPECT_FALSE(fs::exists(reference_images_dir(id) / "r1.png"));
    EXPECT_FALSE(fs::exists(reference_images_dir(id) / "r2.png"));
}

TEST_F(AssetStore, DeleteUnbindsTheShotSlotsNamingItsVersionsAndNoOthers) {
    const Asset asset = make("Mara");
    const Asset kept = make("Harbour", AssetType::Location);
    const std::string v2 = new_version(asset, "Mara 2").id;
    // The subject and style slots name versions 2 and 1 of the asset to be deleted, so past
    // versions count as well as the current one. The location slot names the other asset and must
    // come through untouched.
    exec(fmt::format(
        "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
        "end_paragraph_id, subject_asset_version_id, subject_reference_image_id, "
        "subject_placement, subject_pose, style_asset_version_id, location_asset_version_id, "
        "location_reference_image_id, created_at, updated_at) VALUES ('s1', '{0}', 'a.md', 'p1', "
        "'p1', '{1}', 'r1', 'left', 'kneeling', '{2}', '{3}', 'r9', 't', 't')",
        id, v2, asset.versions[0].id, kept.versions[0].id));

    ASSERT_TRUE(delete_asset(id, asset.id));
    // COALESCE is needed because joining a NULL makes the whole text NULL. The expected text
    // reads: two dashes for the cleared subject version and image, none for the placement, nothing
    // for the emptied pose, and a dash for the cleared style.
    EXPECT_EQ(scalar("SELECT COALESCE(subject_asset_version_id, '-') || COALESCE("
                     "subject_reference_image_id, '-') || subject_placement || subject_pose || "
                     "COALESCE(style_asset_version_id, '-') FROM storyboard_shots"),
              "--none-");
    EXPECT_EQ(scalar("SELECT location_asset_version_id || location_reference_image_id FROM "
                     "storyboard_shots"),
              kept.versions[0].id + "r9");
}

TEST_F(AssetStore, DeleteReportsAFailedLookUp) {
    const Asset asset = make("Mara");
    // Renaming the column makes the look-up itself fail. That must be reported and not taken for a
    // missing row, which delete_asset treats as success.
    exec("ALTER TABLE assets RENAME COLUMN project_id TO owner");
    EXPECT_NE(error_of(delete_asset(id, asset.id)).find("no such column: project_id"),
              std::string::npos);
}

TEST_F(AssetStore, StoredNamesReachTheDiskOnlyThroughThePathGuard) {
    const Asset asset = make("Mara");
    const std::string v2 = new_version(asset, "Mara 2").id;
    const fs::path outside = paths::project_dir(id) / "chapter.md";
    testing::write_file(outside, "text");
    add_reference(v2, "r1", std::nullopt);
    // r1 is the only row at this point, so no WHERE is needed. r2 is added afterwards and gets an
    // absolute path, so a relative and an absolute one are both tried.
    exec("UPDATE asset_reference_images SET image_path = '../../chapter.md'");
    add_reference(v2, "r2", std::nullopt);
    exec("UPDATE asset_reference_images SET image_path = '" + outside.string() +
         "' WHERE id = 'r2'");
    // The delete succeeds in spite of the odd paths; only the file outside the image directory is
    // left alone.
    ASSERT_TRUE(delete_asset_version({.project_id = id, .version_id = v2}, clock));
    EXPECT_TRUE(fs::exists(outside));
}

}  // namespace
}  // namespace tolvane::storyboard
