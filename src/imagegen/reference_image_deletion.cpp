/*
 * Removes an image's row and the pins that name it in one immediate transaction, then removes its
 * file once the commit has succeeded. The lock flag is checked inside that transaction, before the
 * first write.
 */
#include "imagegen/reference_image_deletion.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "project/project_db.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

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

}  // namespace

Result<void> delete_reference_image(std::string_view project_id, std::string_view image_id) {
    static constexpr std::array<std::string_view, 2> COLUMNS = {"locked", "image_path"};
    std::optional<std::string> file;
    {
        auto db = TRY(project::open_project_db(project_id));
        // Immediate mode takes the write lock before the read, so no other connection can lock the
        // image between the check and the DELETE.
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        auto select =
            TRY(db.prepare("SELECT locked, image_path FROM asset_reference_images WHERE id = ?1 "
                           "AND project_id = ?2"));
        TRY(select.bind_all(image_id, project_id));
        if (TRY(select.step()) == sqlite::Step::Done) return {};
        storyboard::RowReader read(select, COLUMNS);
        if (TRY(read.flag())) {
            return std::unexpected(
                AppError::invalid_input("image is locked — unlock before deleting"));
        }
        // The name is copied out before the reset and the DELETE, after which the row can no
        // longer supply it. Columns are read in the order of COLUMNS.
        file = TRY(read.optional_text());
        TRY(select.reset());
        TRY(db.execute("DELETE FROM asset_reference_images WHERE id = ?1 AND project_id = ?2",
                       image_id, project_id));
        // The clearing statements all expect ?1 as the image and ?2 as the project, so a new one
        // must keep that numbering.
        for (std::string_view clear : CLEAR_PINS) TRY(db.execute(clear, image_id, project_id));
        TRY(transaction.commit());
    }
    // Runs only after the commit: removing the file earlier could leave a surviving row without
    // its file if the transaction failed. A row without a file name has nothing to remove.
    if (file) storyboard::remove_reference_files(project_id, std::span(&*file, 1));
    return {};
}

}  // namespace tolvane::imagegen
