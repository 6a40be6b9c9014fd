/*
 * Turns an image's row id into the bytes of its file in three stages: read path and status from
 * the row, refuse unless the status is 'rendered', then resolve the path and read the file. The
 * row is found by id alone; the project id only selects the folder the path is resolved in.
 */
#include "storyboard/rendered_reference_image.hpp"

#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

// Gives a refused path and a failed read the same wording, while the kind still tells them apart.
AppError read_failed(IoErrorKind kind, const std::string& reason) {
    return IoError::custom(
        kind, "reference image read failed (" + reason + ") \u2014 regenerate it from the Library");
}

}  // namespace

Result<std::string> read_rendered_reference_image(StoryboardDb& db, std::string_view project_id,
                                                  std::string_view image_id) {
    std::string image_path;
    std::string status;
    {
        // The inner block ends the statement's life before the blocking file read starts.
        auto select =
            TRY(db.prepare("SELECT image_path, status FROM asset_reference_images WHERE id = ?1"));
        TRY(select.bind(1, image_id));
        TRY(first_row(select));
        sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
        image_path = TRY(row.text());
        status = TRY(row.text());
    }
    // Refuses 'error' rows as well as 'generating' ones, with the same message.
    if (status != "rendered") {
        return std::unexpected(AppError::invalid_input(
            "a reference in this chain is not yet rendered \u2014 wait for it to finish"));
    }
    // A stored path is data, not trust: it must stay inside the references folder.
    auto path = paths::resolve_project_path(reference_images_dir(project_id), image_path,
                                            paths::AllowStudio::Yes);
    if (!path) return std::unexpected(read_failed(IoErrorKind::InvalidInput, path.error()));
    auto bytes = read_file_bytes(*path);
    if (!bytes) return std::unexpected(read_failed(bytes.error().kind(), bytes.error().message()));
    // `*bytes` is an lvalue, so without the move the whole image would be copied.
    return std::move(*bytes);
}

}  // namespace tolvane::storyboard
