#include "imagegen/reference_image_update.hpp"

#include <array>

#include "imagegen/reference_image_rows.hpp"
#include "project/project_db.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

namespace {

// The version of the project's image, or DatabaseError "reference image not found: ...".
Result<std::string> image_version(sqlite::Connection& db,
                                  const storyboard::UpdateAssetReferenceImageInput& input) {
    static constexpr std::array<std::string_view, 1> VERSION_COLUMN = {"asset_version_id"};
    auto found = [&]() -> Result<std::string> {
        auto select =
            TRY(db.prepare("SELECT asset_version_id FROM asset_reference_images WHERE id = ?1 AND "
                           "project_id = ?2"));
        TRY(select.bind_all(input.image_id, input.project_id));
        TRY(storyboard::first_row(select));
        return TRY(storyboard::RowReader(select, VERSION_COLUMN).text());
    }();
    if (!found) {
        return std::unexpected(
            AppError::database("reference image not found: " + found.error().text()));
    }
    return found;
}

}  // namespace

Result<storyboard::AssetReferenceImage> update_asset_reference_image(
    const storyboard::UpdateAssetReferenceImageInput& input) {
    auto db = TRY(project::open_project_db(input.project_id));
    {
        // The write lock is taken up front, so the version read here is still
        // the image's when the star moves, and two star changes of one version
        // wait for each other instead of failing on a busy database.
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        const std::string version = TRY(image_version(db, input));
        if (input.starred == true) {
            TRY(
                db.execute("UPDATE asset_reference_images SET starred = 0 "
                           "WHERE asset_version_id = ?1 AND id != ?2 AND starred = 1",
                           version, input.image_id));
            TRY(db.execute("UPDATE asset_reference_images SET starred = 1 WHERE id = ?1",
                           input.image_id));
        } else if (input.starred == false) {
            TRY(db.execute("UPDATE asset_reference_images SET starred = 0 WHERE id = ?1",
                           input.image_id));
        }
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

}  // namespace tolvane::imagegen
