/*
 * Drives the shot and shot item operations against real project databases and files, and checks
 * the returned values, the exact error texts and what is left behind. Most tests create rows
 * through make and add_item, change something, then compare the returned record or read the tables
 * with scalar. States the operations would not produce, such as a shot tagged with a foreign
 * project or text in a number column, are written with exec. Time comes from the fixture's manual
 * clock, which moves only on tick, so a changed or unchanged updated_at shows whether a write took
 * place.
 */
#include "storyboard/shot_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "infra/json/codec.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;

class ShotStore : public StoryboardTest {
protected:
    // Advances the clock before creating, so two shots never share a timestamp. A test that wants
    // a later update to show must tick again itself.
    StoryboardShot make(std::string_view file = "ch1.md", std::string_view start = "p_a") {
        CreateStoryboardShotInput input{.project_id = id,
                                        .file_path = std::string(file),
                                        .start_paragraph_id = std::string(start),
                                        .end_paragraph_id = "p_z"};
        tick();
        return value_of(create_shot(input, clock));
    }
    // Does not tick, so the item is added at the time of the latest shot. The version is fixed at
    // "v1"; tests vary only the asset.
    StoryboardShotItem add_item(const std::string& shot_id, std::string asset_id) {
        return value_of(add_shot_item({.project_id = id,
                                       .shot_id = shot_id,
                                       .asset_id = std::move(asset_id),
                                       .asset_version_id = "v1"},
                                      clock));
    }
};

TEST_F(ShotStore, NewShotTakesTheDefaultsAndOneTimestamp) {
    const StoryboardShot shot = make();
    EXPECT_EQ(shot.id.size(), 36u);
    EXPECT_EQ(shot.framing, "medium");
    EXPECT_EQ(shot.beat_description, "");
    EXPECT_EQ(shot.anchor_position, "start");
    EXPECT_EQ(shot.status, "anchored");
    EXPECT_EQ(shot.camera_height, "none");
    EXPECT_EQ(shot.subject_scale, "none");
    // The clock starts at 22:13:20 and make ticks once by 1500 ms, which gives 21.500. A second
    // tick before the create would break this text.
    EXPECT_EQ(shot.created_at, "2023-11-14T22:13:21.500+00:00");
    EXPECT_EQ(shot.updated_at, shot.created_at);
    EXPECT_EQ(shot.sort_order, 0);
    EXPECT_FALSE(shot.pair_split_secs);
}

// Defaults apply only to fields that are left out. An empty framing is a given value and stays
// empty instead of becoming "medium", and "v9" is accepted although no such asset version was set
// up. A shot may also start and end on the same paragraph.
TEST_F(ShotStore, GivenValuesAreStoredUncheckedEvenEmptyOnes) {
    const StoryboardShot shot = value_of(create_shot({.project_id = id,
                                                      .file_path = "ch1.md",
                                                      .start_paragraph_id = "p_a",
                                                      .end_paragraph_id = "p_a",
                                                      .beat_description = "rain",
                                                      .framing = "",
                                                      .subject_asset_version_id = "v9",
                                                      .anchor_position = "middle"},
                                                     clock));
    EXPECT_EQ(shot.framing, "");
    EXPECT_EQ(shot.beat_description, "rain");
    EXPECT_EQ(shot.anchor_position, "middle");
    EXPECT_EQ(shot.subject_asset_version_id, "v9");
}

// The next number is one above the highest still in the file, not the count of shots and not the
// first free number.
TEST_F(ShotStore, SortOrderPerFileReusesTheTopButNeverFillsGaps) {
    const auto first = make();
    const auto second = make();
    const auto third = make();
    // ch1.md already holds 0 to 2, yet the first shot of another file starts at 0 again.
    EXPECT_EQ(make("ch2.md").sort_order, 0);
    EXPECT_EQ(std::vector({first.sort_order, second.sort_order, third.sort_order}),
              std::vector<std::int64_t>({0, 1, 2}));
    // Removing the top leaves 0 and 1, so the next shot gets 2 once more.
    ASSERT_TRUE(delete_shot(id, third.id));
    EXPECT_EQ(make().sort_order, 2);
    // Now 0 and 2 remain. The highest is 2, so the new shot gets 3 and the gap at 1 stays; a rule
    // based on the count would give 2 and collide.
    ASSERT_TRUE(delete_shot(id, second.id));
    EXPECT_EQ(make().sort_order, 3);
}

// The b.md shot is created first on purpose, so creation order would fail the first check.
TEST_F(ShotStore, ListingsOrderByFileThenSortOrder) {
    const auto b0 = make("b.md");
    const auto a0 = make("a.md");
    const auto b1 = make("b.md");
    auto ids = [](const std::vector<StoryboardShot>& shots) {
        std::vector<std::string> out;
        for (const auto& shot : shots) out.push_back(shot.id);
        return out;
    };
    EXPECT_EQ(ids(value_of(list_shots(id, std::nullopt))),
              std::vector<std::string>({a0.id, b0.id, b1.id}));
    EXPECT_EQ(ids(value_of(list_shots(id, std::string("b.md")))),
              std::vector<std::string>({b0.id, b1.id}));
    EXPECT_TRUE(value_of(list_shots(id, std::string("none.md"))).empty());
    // A project without shots gives an empty list, not an error.
    EXPECT_TRUE(value_of(list_shots(other, std::nullopt)).empty());
}

// A field left out of the input keeps its stored value, so this call has no way to say "remove";
// unsetting a binding goes through clear_shot_bindings.
TEST_F(ShotStore, UpdateOverwritesGivenFieldsOnlyAndCannotClear) {
    const auto shot = make();
    tick();
    auto updated = value_of(update_shot({.project_id = id,
                                         .shot_id = shot.id,
                                         .title = "",
                                         .style_id = "noir",
                                         .subject_placement = "centre",
                                         .subject_asset_version_id = "v1",
                                         .chosen_generation_id = "g1"},
                                        clock));
    EXPECT_EQ(updated.style_id, "noir");
    EXPECT_EQ(updated.subject_placement, "centre");
    EXPECT_EQ(updated.chosen_generation_id, "g1");
    EXPECT_EQ(updated.framing, "medium");
    EXPECT_NE(updated.updated_at, shot.updated_at);

    tick();
    // Names the shot and nothing else: it still succeeds and returns the stored record.
    const auto untouched = value_of(update_shot({.project_id = id, .shot_id = shot.id}, clock));
    EXPECT_EQ(untouched.chosen_generation_id, "g1");
    EXPECT_EQ(untouched.subject_asset_version_id, "v1");
    EXPECT_EQ(untouched.style_id, "noir");
    // The two records may differ in their time, so it is copied over first. Comparing the JSON
    // texts then checks all the serialized fields at once, including those without a check of
    // their own.
    updated.updated_at = untouched.updated_at;
    EXPECT_EQ(json::to_text(untouched), json::to_text(updated));
}

// The paths are worked out from the shot id and the chosen id alone: no generation row or file
// named "g1" exists here, and both paths are still returned. They are therefore no proof that the
// files are there.
TEST_F(ShotStore, AChosenStillComesWithTheProjectPathsOfItsFileAndThumbnail) {
    const auto shot = make();
    EXPECT_EQ(shot.chosen_file_path, std::nullopt);
    EXPECT_EQ(shot.chosen_thumb_path, std::nullopt);
    value_of(
        update_shot({.project_id = id, .shot_id = shot.id, .chosen_generation_id = "g1"}, clock));
    // Reads the shot back through the listing, so the paths are shown to come with stored rows
    // too.
    const auto listed = value_of(list_shots(id, std::nullopt));
    ASSERT_EQ(listed.size(), 1U);
    const std::string folder = ".studio/storyboard/shots/" + shot.id + "/";
    EXPECT_EQ(listed[0].chosen_file_path, folder + "g1.png");
    EXPECT_EQ(listed[0].chosen_thumb_path, folder + "g1.thumb.jpg");
}

// There are two depths of clearing. The image flags drop only the reference image, while the
// subject flag drops the asset version and all that hangs on it: image, placement and pose.
TEST_F(ShotStore, ClearingTheSubjectTakesItsPinAndStaging) {
    const auto shot = make();
    auto bound = UpdateStoryboardShotInput{.project_id = id,
                                           .shot_id = shot.id,
                                           .subject_placement = "left",
                                           .subject_pose = "running",
                                           .subject_asset_version_id = "v1",
                                           .subject_reference_image_id = "r1",
                                           .location_asset_version_id = "l1",
                                           .location_reference_image_id = "r2"};
    ASSERT_TRUE(update_shot(bound, clock));

    // Both images go in one call; the versions and the staging stay.
    auto pin_only = value_of(clear_shot_bindings(
        {.project_id = id, .shot_id = shot.id, .subject_image = true, .location_image = true},
        clock));
    EXPECT_EQ(pin_only.subject_asset_version_id, "v1");
    EXPECT_EQ(pin_only.subject_placement, "left");
    EXPECT_EQ(pin_only.subject_pose, "running");
    EXPECT_FALSE(pin_only.subject_reference_image_id);
    EXPECT_EQ(pin_only.location_asset_version_id, "l1");
    EXPECT_FALSE(pin_only.location_reference_image_id);

    // Applies the same input again, because the previous step removed the reference images.
    // Without it the next check on the subject's image would pass with nothing to clear.
    ASSERT_TRUE(update_shot(bound, clock));
    auto cleared = value_of(
        clear_shot_bindings({.project_id = id, .shot_id = shot.id, .subject = true}, clock));
    EXPECT_FALSE(cleared.subject_asset_version_id);
    EXPECT_FALSE(cleared.subject_reference_image_id);
    // Placement and pose go back to "none" and "", not to a missing value, whereas the two ids
    // become empty optionals.
    EXPECT_EQ(cleared.subject_placement, "none");
    EXPECT_EQ(cleared.subject_pose, "");
    EXPECT_EQ(cleared.location_asset_version_id, "l1");
    const std::string text = json::to_text(cleared);
    // An empty optional is left out of the JSON altogether, so the key itself must be absent and
    // not present with null.
    EXPECT_EQ(text.find("subjectAssetVersionId"), std::string::npos);
}

// The clock has moved since the shot was made, so any write of updated_at would show. The shot is
// still looked up when no flag is set, which is why an unknown id fails.
TEST_F(ShotStore, ClearingNothingWritesNothing) {
    const auto shot = make();
    tick();
    const auto same = value_of(clear_shot_bindings({.project_id = id, .shot_id = shot.id}, clock));
    EXPECT_EQ(same.updated_at, shot.updated_at);
    EXPECT_EQ(error_of(clear_shot_bindings({.project_id = id, .shot_id = "nope"}, clock)),
              "Database error: shot nope not found");
}

TEST_F(ShotStore, ReanchorKeepsThePositionUnlessGiven) {
    const auto shot = make();
    // Sets a position other than the default "start", so a move that fell back to the default
    // would be caught. No WHERE is needed with a single shot in the database.
    exec("UPDATE storyboard_shots SET status = 'orphaned', anchor_position = 'end'");
    auto moved = value_of(update_shot_anchor({.project_id = id,
                                              .shot_id = shot.id,
                                              .start_paragraph_id = "p_c",
                                              .end_paragraph_id = "p_d"},
                                             clock));
    EXPECT_EQ(moved.start_paragraph_id, "p_c");
    EXPECT_EQ(moved.anchor_position, "end");
    // Giving new paragraphs also brings an orphaned shot back to "anchored".
    EXPECT_EQ(moved.status, "anchored");
    EXPECT_EQ(moved.file_path, "ch1.md");
}

// The order of checks matters: the project named in the loop does not exist, so an answer about
// the seconds proves that they are tested before any database is opened.
TEST_F(ShotStore, PairSplitRefusesBadSecondsBeforeTheDatabase) {
    const auto shot = make();
    const std::string refused =
        "Invalid input: a pair split must be a number of seconds at or above zero";
    // Each value slips past a different careless check: -1 is below zero, NaN is false in every
    // ordered comparison including "< 0", and infinity is above zero but not finite.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto result = set_shot_pair_split("no-such-project", shot.id, bad, clock);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().display(), refused);
    }
    // Negative zero is not below zero, so it is accepted, and it compares equal to 0.0.
    auto zero = set_shot_pair_split(id, shot.id, -0.0, clock);
    ASSERT_TRUE(zero) << zero.error().display();
    EXPECT_EQ(zero->pair_split_secs, 0.0);
    // No value means "remove the split" and is not refused as a bad number.
    auto cleared = set_shot_pair_split(id, shot.id, std::nullopt, clock);
    ASSERT_TRUE(cleared) << cleared.error().display();
    EXPECT_FALSE(cleared->pair_split_secs);
    EXPECT_EQ(set_shot_pair_split(id, "nope", 1.0, clock).error().display(),
              "Database error: shot nope not found");
}

// A missing shot names its id, and says by its cause (not its words) that the
// project does not hold it; a missing project is its database missing.
TEST_F(ShotStore, MissingShotsAreDatabaseErrorsNamingTheId) {
    make();
    // Turns results of different types into one AppError. A call that wrongly succeeds becomes an
    // error reading "succeeded", so it fails the text check instead of reading an error that is
    // not there.
    const auto failure = [](const auto& result) {
        return result ? AppError::internal("succeeded") : result.error();
    };
    // The calls run while this array is being built, before the loop compares anything. Adding an
    // item words its failure differently ("not in project") but carries the same cause, so callers
    // should branch on the cause.
    const struct {
        AppError failed;
        std::string text;
        DatabaseCause cause;
    } cases[] = {
        {failure(load_shot(id, "x1")), "Database error: shot x1 not found",
         DatabaseCause::NotInProject},
        {failure(update_shot({.project_id = id, .shot_id = "x2"}, clock)),
         "Database error: shot x2 not found", DatabaseCause::NotInProject},
        {failure(update_shot_anchor({.project_id = id, .shot_id = "x3"}, clock)),
         "Database error: shot x3 not found", DatabaseCause::NotInProject},
        {failure(add_shot_item({.project_id = id, .shot_id = "x4"}, clock)),
         "Database error: shot x4 not in project", DatabaseCause::NotInProject},
        {failure(load_shot("ghost", "x")), "Not found: Project database not found for 'ghost'",
         DatabaseCause::NoDatabase},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.failed.display(), c.text);
        EXPECT_EQ(c.failed.database_cause(), c.cause) << c.text;
    }
}

TEST_F(ShotStore, ShotOfAnotherProjectIsNotFoundAndKeepsItsItems) {
    const auto shot = make();
    add_item(shot.id, "a1");
    EXPECT_EQ(error_of(load_shot(other, shot.id)),
              "Database error: shot " + shot.id + " not found");
    // The row stays in this database but now claims another project. Finding it by id alone would
    // delete it; the surviving item shows that a refused delete leaves no half-done work.
    exec("UPDATE storyboard_shots SET project_id = 'elsewhere'");
    EXPECT_EQ(error_of(delete_shot(id, shot.id)), "Database error: shot " + shot.id + " not found");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_items"), "1");
}

TEST_F(ShotStore, DeleteTakesItemsGenerationsAndTheFolder) {
    const auto shot = make();
    add_item(shot.id, "a1");
    exec(
        "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, created_at) "
        "VALUES ('g1', '" +
        shot.id + "', '" + id + "', 'rendered', 't')");
    const fs::path folder = shot_image_path(id, shot.id);
    testing::write_file(folder / "g1.png", "png");
    // Lies beside the shot's own folder, in the directory all shots share, and so must outlive the
    // delete.
    testing::write_file(shot_images_dir(id) / "keep.png", "png");

    ASSERT_TRUE(delete_shot(id, shot.id));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_items"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_generations"), "0");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(shot_images_dir(id) / "keep.png"));
}

// These ids would lead out of the shot's own folder if joined blindly: "../refs" reaches the
// sibling directory, while "" and "." mean the shared shots directory itself. The delete must
// succeed for the row and leave those files alone.
TEST_F(ShotStore, StoredIdsReachTheDiskOnlyThroughThePathGuard) {
    const fs::path beside = shot_images_dir(id).parent_path() / "refs";
    testing::write_file(beside / "r1.png", "png");
    testing::write_file(shot_images_dir(id) / "keep.png", "png");
    for (const std::string shot_id : {"../refs", "", "."}) {
        SCOPED_TRACE(shot_id);
        // Written by SQL because create_shot makes the id itself and takes none from the caller.
        exec(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at) VALUES ('" +
            shot_id + "', '" + id + "', 'f', 'a', 'b', 't', 't')");
        EXPECT_TRUE(delete_shot(id, shot_id));
        EXPECT_TRUE(fs::exists(beside / "r1.png"));
        EXPECT_TRUE(fs::exists(shot_images_dir(id) / "keep.png"));
    }
}

TEST_F(ShotStore, ItemsOrderRoleAndUniquePair) {
    const auto shot = make();
    const auto first = add_item(shot.id, "a1");
    EXPECT_EQ(first.sort_order, 0);
    EXPECT_EQ(first.role, "item");
    EXPECT_EQ(first.placement, "none");
    EXPECT_EQ(first.pose, "");
    EXPECT_FALSE(first.reference_image_id);
    const auto hero = value_of(add_shot_item({.project_id = id,
                                              .shot_id = shot.id,
                                              .asset_id = "a2",
                                              .asset_version_id = "v2",
                                              .role = "hero"},
                                             clock));
    EXPECT_EQ(hero.role, "hero");
    EXPECT_EQ(hero.sort_order, 1);
    // The pair is shot and asset: "a1" is refused a second time even with another version, "v3".
    EXPECT_NE(
        error_of(
            add_shot_item(
                {.project_id = id, .shot_id = shot.id, .asset_id = "a1", .asset_version_id = "v3"},
                clock))
            .find("UNIQUE constraint failed"),
        std::string::npos);

    auto connection = db();
    const auto items = value_of(list_shot_items(connection, id, shot.id));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, first.id);
    // The same open connection with another project's id finds nothing, so the query filters by
    // project as well as by shot.
    EXPECT_TRUE(value_of(list_shot_items(connection, other, shot.id)).empty());
}

TEST_F(ShotStore, ItemUpdateArms) {
    const auto shot = make();
    const auto item = add_item(shot.id, "a1");
    auto pinned = value_of(
        update_shot_item({.project_id = id, .item_id = item.id, .reference_image_id = "r1"}));
    EXPECT_EQ(pinned.reference_image_id, "r1");
    // Changing the version drops the pinned image, even though this very call passes "r2". Pinning
    // an image on the new version takes a second call without asset_version_id.
    auto swapped = value_of(update_shot_item({.project_id = id,
                                              .item_id = item.id,
                                              .asset_version_id = "v2",
                                              .reference_image_id = "r2",
                                              .pose = "kneeling"}));
    EXPECT_EQ(swapped.asset_version_id, "v2");
    EXPECT_FALSE(swapped.reference_image_id);
    EXPECT_EQ(swapped.pose, "kneeling");
    EXPECT_EQ(swapped.placement, "none");

    EXPECT_EQ(error_of(update_shot_item({.project_id = id, .item_id = "i9", .pose = "x"})),
              "Database error: item i9 not found");
    // With no field to change, the unknown item is reported with the text of a read that found no
    // row, unlike the call above it.
    EXPECT_EQ(error_of(update_shot_item({.project_id = id, .item_id = "i9"})),
              "Database error: Query returned no rows");
    // Editing an item leaves the time of its shot as it was.
    EXPECT_EQ(value_of(load_shot(id, shot.id)).updated_at, shot.updated_at);
}

TEST_F(ShotStore, ItemDeleteIsScopedByProject) {
    const auto shot = make();
    const auto item = add_item(shot.id, "a1");
    // The item itself is untouched; only its shot is moved. The delete is refused because the
    // item's project is decided by its shot, and it works again once the shot is moved back.
    exec("UPDATE storyboard_shots SET project_id = 'elsewhere'");
    EXPECT_EQ(error_of(delete_shot_item(id, item.id)),
              "Database error: item " + item.id + " not found");
    exec("UPDATE storyboard_shots SET project_id = '" + id + "'");
    EXPECT_TRUE(delete_shot_item(id, item.id));
}

TEST_F(ShotStore, StoredValueOfTheWrongKindNamesTheColumn) {
    const auto shot = make();
    // SQLite keeps text in this column when it cannot be turned into a number, so the reader has
    // to check the kind of each value. A whole number such as 3 is fine and reads as 3.0.
    exec("UPDATE storyboard_shots SET pair_split_secs = 'half'");
    EXPECT_EQ(error_of(load_shot(id, shot.id)),
              "Database error: invalid value in column `pair_split_secs`: expected a number or "
              "NULL, found text");
    exec("UPDATE storyboard_shots SET pair_split_secs = 3");
    EXPECT_EQ(value_of(load_shot(id, shot.id)).pair_split_secs, 3.0);
}

}  // namespace
}  // namespace tolvane::storyboard
