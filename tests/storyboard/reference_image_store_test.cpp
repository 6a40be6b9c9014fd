// The reference-image galleries on a real project database and refs folder:
// listing, star, lock and relabel, and deletion with its pins.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "reference_images_fixture.hpp"
#include "storyboard/reference_image_edits.hpp"
#include "storyboard/reference_image_rows.hpp"

namespace tolvane::storyboard {
namespace {

// Runs the listing, update and delete calls on rows arranged through the fixture's add_image, then
// checks the results with SQL and a look into the refs folder. ids_of reduces a listing to its ids
// in order, so one comparison covers both membership and sorting. Updates and Deletions are
// table-driven: a single test body runs once per case, and the case carries what differs and what
// is expected afterwards. The remaining tests cover failed reads, rows of another project, an
// update that must be undone as a whole, and pins cleared by a deletion.
std::vector<std::string> ids_of(const std::vector<AssetReferenceImage>& images) {
    std::vector<std::string> ids;
    for (const AssetReferenceImage& image : images) ids.push_back(image.id);
    return ids;
}

using Listing = ReferenceImagesTest;

TEST_F(Listing, NewestFirstAndOnlyTheProjectsOwn) {
    const std::string version = new_version();
    const std::string sibling = new_version("Ivo");
    // Inserted in the order old, new, mid, so neither insertion order nor its reverse could pass
    // for the order by date.
    add_image({.id = "old", .version = version, .created_at = "2025-01-01T00:00:00+00:00"});
    add_image({.id = "new", .version = version, .created_at = "2025-03-01T00:00:00+00:00"});
    add_image({.id = "mid", .version = sibling, .created_at = "2025-02-01T00:00:00+00:00"});
    // Shares the version but belongs to the other project. A listing that filtered by version
    // alone would return it.
    add_image({.id = "stray", .version = version, .project = other});

    EXPECT_EQ(ids_of(value_of(list_asset_reference_images(id, version))),
              (std::vector<std::string>{"new", "old"}));
    // Images of several versions form one sequence by date, not one block per version: mid belongs
    // to the sibling and still falls between new and old.
    const std::vector<std::string> both = {version, sibling};
    EXPECT_EQ(ids_of(value_of(list_reference_images_for_versions(id, both))),
              (std::vector<std::string>{"new", "mid", "old"}));

    // add_image stores neither a full path nor a backend. The path is joined from the refs folder
    // and the stored name, here the default new.png, and "cloud" is what a row shows when no
    // backend was given.
    const AssetReferenceImage first = value_of(list_asset_reference_images(id, version)).front();
    EXPECT_EQ(first.absolute_path, (reference_images_dir(id) / "new.png").string());
    EXPECT_EQ(first.backend, "cloud");
}

TEST_F(Listing, AnEmptyIdListNeedsNoDatabase) {
    // The unknown project shows that an empty list is answered before the database is opened. With
    // one id in the list, the same call below has to open it and fails.
    EXPECT_TRUE(value_of(list_reference_images_for_versions("no-such-project", {})).empty());
    const std::vector<std::string> one = {"v"};
    EXPECT_EQ(error_of(list_reference_images_for_versions("no-such-project", one)),
              "Not found: Project database not found for 'no-such-project'");
}

TEST_F(Listing, AStoredValueOfTheWrongTypeFailsTheRead) {
    const std::string version = new_version();
    add_image({.id = "wide", .version = version});
    // 4294967296 is 2^32, which SQLite stores without complaint. A plain cast to a 32-bit int
    // would turn it into 0, so the read has to check the range.
    exec("UPDATE asset_reference_images SET width = 4294967296 WHERE id = 'wide'");
    EXPECT_EQ(error_of(list_asset_reference_images(id, version)),
              "Database error: value 4294967296 in column `width` is out of range for a 32-bit "
              "integer");
    // NULL is a valid width, so the read gets past that column and the error names seed_used.
    exec("UPDATE asset_reference_images SET width = NULL, seed_used = 'x' WHERE id = 'wide'");
    EXPECT_EQ(error_of(list_asset_reference_images(id, version)),
              "Database error: invalid value in column `seed_used`: expected an integer, found "
              "text");
}

// Three images of one version (a starred, b and c plain) and one of another
// version (o, starred), updated once by the case's input.
struct UpdateCase {
    // Becomes part of the test's name through CaseName, so it must be unique in the table and made
    // of letters, digits or underscores, as GoogleTest requires.
    std::string name;
    // Carries no project id, because the project exists only once the fixture runs. An optional
    // left unset means that the field is not to change.
    UpdateAssetReferenceImageInput input;
    std::string starred_after;  // the first version's starred ids
    std::string locked_after;   // every locked id
    std::string label_of_target;
};

// Joins the project fixture with GetParam(), so each case starts from its own fresh fixture
// object.
class Updates : public ReferenceImagesTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(Updates, ChangeOnlyWhatIsGiven) {
    const std::string version = new_version();
    const std::string other_version = new_version("Ivo");
    add_image({.id = "a", .version = version, .starred = true});
    // b is still generating and c has failed, yet cases below star both: the star does not depend
    // on a finished image.
    add_image({.id = "b", .version = version, .status = "generating"});
    add_image({.id = "c", .version = version, .status = "error", .locked = true});
    add_image({.id = "o", .version = other_version, .starred = true});

    UpdateAssetReferenceImageInput input = GetParam().input;
    input.project_id = id;
    const AssetReferenceImage updated = value_of(update_asset_reference_image(input));

    EXPECT_EQ(updated.id, input.image_id);
    EXPECT_EQ(updated.label, GetParam().label_of_target);
    EXPECT_EQ(starred_of(version), GetParam().starred_after);
    // The star is exclusive within one version, so moving it must leave the other version's star
    // alone.
    EXPECT_EQ(starred_of(other_version), "o");
    // With no locked row group_concat yields NULL, which scalar has to hand back as empty text for
    // the Unlock case. The inner ORDER BY is there to give "a,c" rather than "c,a".
    EXPECT_EQ(scalar("SELECT group_concat(id, ',') FROM (SELECT id FROM asset_reference_images "
                     "WHERE locked = 1 ORDER BY id)"),
              GetParam().locked_after);
}

// Starring b takes the star from a, so "a" becomes "b" while c stays locked. Unstarring b must not
// touch a's star, and unstarring a leaves the version with none. The lock on c blocks neither a
// star nor a label, and the label keeps its spaces. An empty label is a given value and clears the
// old one, whereas an unset label keeps "primary".
INSTANTIATE_TEST_SUITE_P(
    Cases, Updates,
    ::testing::Values(
        UpdateCase{"StarMovesTheStar", {.image_id = "b", .starred = true}, "b", "c", "primary"},
        UpdateCase{
            "StarTheStarredKeepsIt", {.image_id = "a", .starred = true}, "a", "c", "primary"},
        UpdateCase{
            "UnstarTheUnstarredIsANoOp", {.image_id = "b", .starred = false}, "a", "c", "primary"},
        UpdateCase{"Unstar", {.image_id = "a", .starred = false}, "", "c", "primary"},
        UpdateCase{"LockedCanBeStarredAndRelabelled",
                   {.image_id = "c", .starred = true, .label = "  pose 2 "},
                   "c",
                   "c",
                   "  pose 2 "},
        UpdateCase{"Lock", {.image_id = "a", .locked = true}, "a", "a,c", "primary"},
        UpdateCase{"Unlock", {.image_id = "c", .locked = false}, "a", "", "primary"},
        UpdateCase{"EmptyLabelClears", {.image_id = "b", .label = ""}, "a", "c", ""},
        UpdateCase{"NothingGivenReturnsTheRow", {.image_id = "b"}, "a", "c", "primary"}),
    CaseName());

using UpdateFailures = ReferenceImagesTest;

TEST_F(UpdateFailures, AnImageOfAnotherProjectIsNotFound) {
    add_image({.id = "stray", .version = new_version(), .project = other});
    // An image of another project and an id that does not exist give the same error, so the caller
    // cannot tell them apart.
    for (const std::string image : {"stray", "nope"}) {
        EXPECT_EQ(error_of(update_asset_reference_image(
                      {.project_id = id, .image_id = image, .starred = true})),
                  "Database error: reference image not found: Query returned no rows");
    }
    EXPECT_EQ(scalar("SELECT starred FROM asset_reference_images WHERE id = 'stray'"), "0");
}

TEST_F(UpdateFailures, AFailingStatementUndoesTheWholeUpdate) {
    const std::string version = new_version();
    add_image({.id = "a", .version = version, .starred = true});
    add_image({.id = "b", .version = version});
    // The trigger fires only for a statement that sets the label. RAISE(ABORT) undoes just that
    // statement, so changes made by earlier statements would stay unless the update rolls back its
    // whole transaction.
    exec(
        "CREATE TRIGGER no_labels BEFORE UPDATE OF label ON asset_reference_images "
        "BEGIN SELECT RAISE(ABORT, 'labels are frozen'); END");
    EXPECT_EQ(
        error_of(update_asset_reference_image(
            {.project_id = id, .image_id = "b", .starred = true, .locked = true, .label = "x"})),
        "Database error: labels are frozen");
    // Moving the star touches two rows, so the rollback has to give a its star back as well as
    // leave b unlocked.
    EXPECT_EQ(starred_of(version), "a");
    EXPECT_EQ(scalar("SELECT locked FROM asset_reference_images WHERE id = 'b'"), "0");
}

using Deletion = ReferenceImagesTest;

TEST_F(Deletion, RemovesRowFileAndTheProjectsPinsOnly) {
    const std::string version = new_version();
    add_image({.id = "img", .version = version});
    add_image({.id = "keep", .version = version});
    write_file("img.png", "png");
    // The items need the asset behind the version. Only one version exists at this point, so LIMIT
    // 1 cannot pick another.
    const std::string asset = scalar("SELECT asset_id FROM asset_versions LIMIT 1");
    auto connection = db();
    // s1 pins the image twice, s2 only as location, and s3 pins it like s1 but lies in the other
    // project.
    for (const auto& [shot, project, subject, location] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"s1", id, "img", "img"}, {"s2", id, "keep", "img"}, {"s3", other, "img", "img"}}) {
        ASSERT_TRUE(connection.execute(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at, subject_reference_image_id, "
            "location_reference_image_id) VALUES (?1, ?2, 'a.md', 'p1', 'p1', 't', 't', ?3, ?4)",
            shot, project, subject, location));
        // The item takes its shot's id (?1 is used twice) and the shot's subject pin, so the
        // expected text for the items equals the one for the subjects.
        ASSERT_TRUE(connection.execute(
            "INSERT INTO storyboard_shot_items (id, shot_id, asset_id, asset_version_id, "
            "reference_image_id, created_at) VALUES (?1, ?1, ?2, ?3, ?4, 't')",
            shot, asset, version, subject));
    }

    ASSERT_TRUE(delete_reference_image(id, "img"));

    EXPECT_EQ(scalar("SELECT group_concat(id, ',') FROM asset_reference_images"), "keep");
    EXPECT_FALSE(file_exists("img.png"));
    // The column name is spliced into the text because SQL cannot bind a name as a parameter. A
    // cleared pin shows as "-", which keeps it apart from a shot that is gone.
    const auto pins = [&](std::string_view column) {
        return scalar("SELECT group_concat(id || '=' || ifnull(" + std::string(column) +
                      ", '-'), ',') FROM (SELECT * FROM storyboard_shots ORDER BY id)");
    };
    // Each pin is cleared on its own: s2 keeps its subject pin to "keep" and loses only its
    // location pin, while s3 keeps both.
    EXPECT_EQ(pins("subject_reference_image_id"), "s1=-,s2=keep,s3=img");
    EXPECT_EQ(pins("location_reference_image_id"), "s1=-,s2=-,s3=img");
    EXPECT_EQ(scalar("SELECT group_concat(id || '=' || ifnull(reference_image_id, '-'), ',') "
                     "FROM (SELECT * FROM storyboard_shot_items ORDER BY id)"),
              "s1=-,s2=keep,s3=img");
    // Clearing a pin does not count as an edit of the shot, so its time stays as inserted.
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots WHERE id = 's1'"), "t");
}

struct DeletionCase {
    std::string name;
    // Its version stays empty in the table, since the test body creates one and fills it in.
    ImageRow row;
    bool with_file = true;
    std::string image_id = "img";
    std::string error;  // empty: the delete succeeds
    bool row_remains = false;
};

class Deletions : public ReferenceImagesTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(Deletions, OutcomeAndWhatRemains) {
    const DeletionCase& param = GetParam();
    ImageRow row = param.row;
    row.version = new_version();
    add_image(row);
    if (param.with_file) write_file("img.png", "png");

    // The error is read only when the delete failed, so success compares as empty text.
    const auto deleted = delete_reference_image(id, param.image_id);
    EXPECT_EQ(deleted ? "" : deleted.error().display(), param.error);
    EXPECT_EQ(scalar("SELECT count(*) FROM asset_reference_images"), param.row_remains ? "1" : "0");
    // The file shares the row's fate: it remains only if it was written and the row was kept.
    EXPECT_EQ(file_exists("img.png"), param.with_file && param.row_remains);
}

// A lock refuses the deletion and leaves row and file in place. An unknown id succeeds without
// doing anything, and a row of another project counts as unknown, so this project's img.png stays
// too. A file that is already gone, a row still generating, and a stored name that points outside
// the refs folder do not stop the row from being deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deletions,
    ::testing::Values(
        DeletionCase{.name = "Locked",
                     .row = {.id = "img", .locked = true},
                     .error = "Invalid input: image is locked — unlock before deleting",
                     .row_remains = true},
        DeletionCase{.name = "UnknownIdSucceeds",
                     .row = {.id = "img"},
                     .image_id = "nope",
                     .row_remains = true},
        DeletionCase{.name = "OtherProjectsIdIsUnknown",
                     .row = {.id = "img", .project = "elsewhere"},
                     .row_remains = true},
        DeletionCase{.name = "FileAlreadyGone", .row = {.id = "img"}, .with_file = false},
        DeletionCase{.name = "GeneratingRow",
                     .row = {.id = "img", .status = "generating"},
                     .with_file = false},
        DeletionCase{.name = "NameLeavingTheFolderIsNotFollowed",
                     .row = {.id = "img", .image_path = "../../project.db"},
                     .with_file = false}),
    CaseName());

}  // namespace
}  // namespace tolvane::storyboard
