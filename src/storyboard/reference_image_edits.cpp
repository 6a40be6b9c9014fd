/*
 * Changes or deletes one reference image, each inside an immediate transaction on a connection
 * opened for the call. An update first looks up the image's version, which both proves that the
 * image belongs to the project and tells which other images may have to give up the star. A
 * deletion reads the lock and the file name, deletes the row, clears the pins and commits. Only
 * then does it touch the file, so a rolled-back deletion never costs an image its file.
 */
#include "storyboard/reference_image_edits.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

// Clears without touching the shots' updated_at: the user changed the
// gallery, not the shot.
constexpr std::string_view CLEAR_PINS[] = {
    "UPDATE storyboard_shots SET subject_reference_image_id = NULL "
    "WHERE project_id = ?2 AND subject_reference_image_id = ?1",
    "UPDATE storyboard_shots SET location_reference_image_id = NULL "
    "WHERE project_id = ?2 AND location_reference_image_id = ?1",
    "UPDATE storyboard_shot_items SET reference_image_id = NULL WHERE reference_image_id = ?1 "
    "AND shot_id IN (SELECT id FROM storyboard_shots WHERE project_id = ?2)",
};

// The version of the project's image, or DatabaseError "reference image not found: ...".
Result<std::string> image_version(StoryboardDb& db, const UpdateAssetReferenceImageInput& input) {
    static constexpr std::array<std::string_view, 1> VERSION_COLUMN = {"asset_version_id"};
    // Inside the lambda TRY returns to the check below, so a failed prepare, a missing row and an
    // unreadable column all get the same prefix.
    auto found = [&]() -> Result<std::string> {
        auto select =
            TRY(db.prepare("SELECT asset_version_id FROM asset_reference_images WHERE id = ?1 AND "
                           "project_id = ?2"));
        TRY(select.bind_all(input.image_id, input.project_id));
        TRY(first_row(select));
        return TRY(RowReader(select, VERSION_COLUMN).text());
    }();
    if (!found) {
        return std::unexpected(
            AppError::not_in_project("reference image not found: " + found.error().text()));
    }
    return found;
}

}  // namespace

Result<AssetReferenceImage> update_asset_reference_image(
    const UpdateAssetReferenceImageInput& input) {
    auto db = TRY(open_storyboard_db(input.project_id));
    {
        // The write lock is taken up front, so the version read here is still
        // the image's when the star moves, and two star changes of one version
        // wait for each other instead of failing on a busy database.
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        const std::string version = TRY(image_version(db, input));
        // An unset optional equals neither true nor false, so a request without starred skips both
        // branches.
        if (input.starred == true) {
            // If A holds the star and B is to get it, this sets A to 0 and the next statement sets
            // B to 1. Excluding ?2 leaves an image that is already starred as it is.
            TRY(
                db.execute("UPDATE asset_reference_images SET starred = 0 "
                           "WHERE asset_version_id = ?1 AND id != ?2 AND starred = 1",
                           version, input.image_id));
            // Matching by id alone is enough in these updates: image_version has already tied the
            // id to the project within this transaction.
            TRY(db.execute("UPDATE asset_reference_images SET starred = 1 WHERE id = ?1",
                           input.image_id));
        } else if (input.starred == false) {
            TRY(db.execute("UPDATE asset_reference_images SET starred = 0 WHERE id = ?1",
                           input.image_id));
        }
        // Tests whether a value was given, not what it is, so locked = false is written as an
        // unlock; likewise an empty label below is stored and not skipped.
        if (input.locked) {
            TRY(db.execute("UPDATE asset_reference_images SET locked = ?1 WHERE id = ?2",
                           *input.locked, input.image_id));
        }
        if (input.label) {
            TRY(db.execute("UPDATE asset_reference_images SET label = ?1 WHERE id = ?2",
                           *input.label, input.image_id));
        }
        TRY(transaction.commit());
    }
    return load_reference_image(db, input.project_id, input.image_id);
}

Result<void> delete_reference_image(std::string_view project_id, std::string_view image_id) {
    static constexpr std::array<std::string_view, 2> COLUMNS = {"locked", "image_path"};
    // Declared outside the block so that the name outlives the transaction and the connection.
    std::optional<std::string> file;
    {
        auto db = TRY(open_storyboard_db(project_id));
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        auto select =
            TRY(db.prepare("SELECT locked, image_path FROM asset_reference_images WHERE id = ?1 "
                           "AND project_id = ?2"));
        TRY(select.bind_all(image_id, project_id));
        if (TRY(select.step()) == sqlite::Step::Done) return {};
        RowReader read(select, COLUMNS);
        // Checked under the write lock, so no other connection can lock the image between this
        // test and the delete.
        if (TRY(read.flag())) {
            return std::unexpected(
                AppError::invalid_input("image is locked — unlock before deleting"));
        }
        // Null for a row without a file name; the removal at the end is then skipped.
        file = TRY(read.optional_text());
        TRY(select.reset());
        TRY(db.execute("DELETE FROM asset_reference_images WHERE id = ?1 AND project_id = ?2",
                       image_id, project_id));
        // Each statement numbers its parameters alike, ?1 for the image and ?2 for the project, so
        // one pair of arguments serves them all. A new entry in CLEAR_PINS must do the same.
        for (std::string_view clear : CLEAR_PINS) TRY(db.execute(clear, image_id, project_id));
        TRY(transaction.commit());
    }
    if (file) remove_reference_files(project_id, std::span(&*file, 1));
    return {};
}

}  // namespace tolvane::storyboard
