/*
 * Moves a row of asset_reference_images through its life. A generation run inserts the row on the
 * caller's connection and may correct its seed there; the run's end, good or bad, goes through
 * update_row, which opens a connection and a write transaction of its own. An upload has no
 * generating stage, so its row is inserted complete, in a transaction on the caller's connection.
 * Both ways of reaching 'rendered' decide the star under the write lock, which keeps them within
 * the unique index on starred images.
 */
#include "storyboard/reference_render_rows.hpp"

#include "infra/time_format.hpp"
#include "infra/unicode_space.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

// One write of the project's row `image_id` under BEGIN IMMEDIATE; the
// statement binds the image id as ?1 and the project id as ?2, then `values`.
template <class... Values>
Result<void> update_row(std::string_view project_id, std::string_view image_id,
                        std::string_view sql, const Values&... values) {
    // TRY returns early on failure, so a step that fails leaves this function before the commit is
    // reached.
    auto db = TRY(open_storyboard_db(project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // The two ids take ?1 and ?2, so the first extra value is ?3: finish_reference_render's file
    // size is ?3 and its time ?6.
    TRY(db.execute(sql, image_id, project_id, values...));
    // SQLite counts the rows an UPDATE matched, even when the new values equal the old. Zero
    // therefore means that no row has this id in this project.
    if (db.changes() == 0) return std::unexpected(no_rows_error());
    TRY(transaction.commit());
    return {};
}

// The record keeps its strengths as 32-bit floats; the columns hold doubles.
std::optional<double> widened(std::optional<float> value) {
    if (!value) return std::nullopt;
    // Widening is exact and does not round back to the decimal: 0.8f is stored as about
    // 0.8000000119.
    return double{*value};
}

}  // namespace

// The number is the count before the insert: no images give "primary", one gives "pose 1", three
// give "pose 3". The count holds until the insert only if the caller has the write lock, as the
// upload does.
Result<std::string> next_reference_label(StoryboardDb& db, std::string_view asset_version_id) {
    auto count =
        TRY(db.prepare("SELECT COUNT(*) FROM asset_reference_images WHERE asset_version_id = ?1"));
    TRY(count.bind_all(asset_version_id));
    // COUNT yields a row even for an unknown version, so that case reads 0. single_integer also
    // resets the statement, which lets the caller write on the same connection afterwards.
    const std::int64_t images = TRY(single_integer(count));
    if (images == 0) return std::string("primary");
    return "pose " + std::to_string(images);
}

Result<std::string> choose_reference_label(StoryboardDb& db, std::string_view asset_version_id,
                                           const std::optional<std::string>& label) {
    // A given label is returned without a query and is not compared with the version's other
    // labels.
    if (label && !is_blank(*label)) return *label;
    return next_reference_label(db, asset_version_id);
}

Result<void> insert_reference_render(StoryboardDb& db, const AssetReferenceImage& row) {
    // Of the 25 columns, 20 are bound and five are literals, so placeholder numbers run behind
    // column positions: image_path is the fifth column but ?4. The row's own status, starred,
    // locked and uploaded_by_user are not read.
    return db.execute(
        "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
        "image_path, label, starred, locked, uploaded_by_user, prompt_used, seed_used, width, "
        "height, style_lora, style_lora_strength, subject_lora, subject_lora_strength, "
        "source_image_id, source_image_path, source_strength, created_at, schema_version, "
        "backend, workflow_id, workflow_hash) VALUES (?1, ?2, ?3, 'generating', ?4, ?5, 0, 0, 0, "
        "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 1, ?18, ?19, ?20)",
        row.id, row.asset_version_id, row.project_id, row.image_path, row.label, row.prompt_used,
        row.seed_used, row.width, row.height, row.style_lora, widened(row.style_lora_strength),
        row.subject_lora, widened(row.subject_lora_strength), row.source_image_id,
        row.source_image_path, widened(row.source_strength), row.created_at, row.backend,
        row.workflow_id, row.workflow_hash);
}

Result<void> store_reference_seed(StoryboardDb& db, std::string_view image_id, std::int64_t seed) {
    // Matches by id alone and does not check the change count, so an unknown id is no error here.
    return db.execute("UPDATE asset_reference_images SET seed_used = ?1 WHERE id = ?2", seed,
                      image_id);
}

// The sizes overwrite those asked of the model. The star is `own OR no other`: 0 becomes 1 when no
// sibling is starred, stays 0 when one is, and 1 stays 1.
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

Result<void> fail_reference_render(std::string_view project_id, std::string_view image_id,
                                   std::string_view error_message) {
    // Only the status and the text change, so a star set during the render survives its failure.
    return update_row(project_id, image_id,
                      "UPDATE asset_reference_images SET status = 'error', error_message = ?3 "
                      "WHERE id = ?1 AND project_id = ?2",
                      error_message);
}

Result<void> insert_uploaded_reference_image(StoryboardDb& db,
                                             const UploadAssetReferenceImageInput& input,
                                             std::string_view image_id,
                                             const StoredReferenceFile& file,
                                             std::string_view now) {
    // SQLite does not nest BEGIN, so the caller must not have a transaction open on this
    // connection.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // Inside the write lock, so two uploads at once never take the same default label.
    const std::string label = TRY(choose_reference_label(db, input.asset_version_id, input.label));
    auto starred = TRY(db.prepare(
        "SELECT COUNT(*) FROM asset_reference_images WHERE asset_version_id = ?1 AND starred = 1"));
    TRY(starred.bind_all(input.asset_version_id));
    // The count can only be 0 or 1 because of the unique index, and the lock keeps it true until
    // the insert.
    const bool first_star = TRY(single_integer(starred)) == 0;
    // The path is the bare file name, relative to the project's references folder. ?10 is used
    // twice, for created_at and rendered_at.
    TRY(
        db.execute("INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
                   "image_path, label, starred, locked, uploaded_by_user, width, height, "
                   "file_size, created_at, rendered_at, schema_version, backend) VALUES (?1, ?2, "
                   "?3, 'rendered', ?4, ?5, ?6, 0, 1, ?7, ?8, ?9, ?10, ?10, 1, ?11)",
                   image_id, input.asset_version_id, input.project_id,
                   std::string(image_id) + ".png", label, first_star, std::int64_t{file.width},
                   std::int64_t{file.height}, file.file_size, now, UPLOAD_BACKEND));
    TRY(transaction.commit());
    return {};
}

}  // namespace tolvane::storyboard
