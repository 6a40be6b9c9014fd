/*
 * Both outcomes are a single UPDATE run through update_row, which opens the project's database,
 * takes the write lock, executes and commits. The two callers differ only in their SQL and in the
 * values bound after the two ids.
 */
#include "imagegen/reference_render_outcome.hpp"

#include "infra/time_format.hpp"
#include "project/project_db.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

namespace {

// One write of the project's row `image_id` under BEGIN IMMEDIATE; the
// statement binds the image id as ?1 and the project id as ?2, then `values`.
template <class... Values>
Result<void> update_row(std::string_view project_id, std::string_view image_id,
                        std::string_view sql, const Values&... values) {
    auto db = TRY(project::open_project_db(project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // The ids take ?1 and ?2, so the first extra value is ?3; the order of the values must follow
    // the numbers in the SQL.
    TRY(db.execute(sql, image_id, project_id, values...));
    // An UPDATE that matches nothing still succeeds in SQLite, so the change count is what reveals
    // an unknown id. Returning here skips the commit.
    if (db.changes() == 0) return std::unexpected(storyboard::no_rows_error());
    TRY(transaction.commit());
    return {};
}

}  // namespace

// The star expression yields 1 or 0. With starred 0 and another image of the version starred, 0 OR
// 0 stays 0; with no other starred, 0 OR 1 gives 1. The subquery leaves out the row itself.
Result<void> finish_reference_render(std::string_view project_id, std::string_view image_id,
                                     const StoredReferenceFile& file,
                                     std::chrono::system_clock::time_point rendered_at) {
    // An image starred while it was still generating keeps its star.
    return update_row(project_id, image_id,
                      "UPDATE asset_reference_images SET status = 'rendered', file_size = ?3, "
                      "width = ?4, height = ?5, rendered_at = ?6, "
                      "starred = starred OR NOT EXISTS (SELECT 1 FROM asset_reference_images s "
                      "WHERE s.asset_version_id = asset_reference_images.asset_version_id "
                      "AND s.id != asset_reference_images.id AND s.starred = 1) "
                      "WHERE id = ?1 AND project_id = ?2",
                      file.file_size, file.width, file.height, rfc3339_utc(rendered_at));
}

// Touches only the status and the message; the star, label and sizes keep their values.
Result<void> fail_reference_render(std::string_view project_id, std::string_view image_id,
                                   std::string_view error_message) {
    return update_row(project_id, image_id,
                      "UPDATE asset_reference_images SET status = 'error', error_message = ?3 "
                      "WHERE id = ?1 AND project_id = ?2",
                      error_message);
}

}  // namespace tolvane::imagegen
