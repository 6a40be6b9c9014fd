/*
 * Turns rows of asset_reference_images into records. The select text and the row mapping both draw
 * on REFERENCE_IMAGE_COLUMNS, so a statement built from reference_image_select can be read by
 * reference_image_from_row once it has been stepped to a row. The absolute path is no column and
 * is attached in a second step, which needs the project id.
 */
#include "imagegen/reference_image_rows.hpp"

#include "infra/utf8.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

namespace {

// NULL stays empty instead of turning into a strength of 0; a stored number is narrowed from
// double and may round.
std::optional<float> as_float(std::optional<double> value) {
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace

const std::string& reference_image_select() {
    // Built on the first call and shared from then on; C++ makes that initialization thread-safe.
    // The trailing space lets callers append "WHERE" directly.
    static const std::string select = "SELECT " + storyboard::column_list(REFERENCE_IMAGE_COLUMNS) +
                                      " FROM asset_reference_images ";
    return select;
}

Result<storyboard::AssetReferenceImage> reference_image_from_row(const sqlite::Statement& row) {
    storyboard::RowReader read(row, REFERENCE_IMAGE_COLUMNS);
    storyboard::AssetReferenceImage image;
    // The reads name no column, so their order must match REFERENCE_IMAGE_COLUMNS one for one.
    // Swapping two neighbours of the same type, such as the two prompts, would still compile and
    // put each value in the wrong field.
    image.id = TRY(read.text());
    image.asset_version_id = TRY(read.text());
    image.project_id = TRY(read.text());
    image.status = TRY(read.text());
    image.image_path = TRY(read.optional_text());
    image.label = TRY(read.text());
    image.starred = TRY(read.flag());
    image.locked = TRY(read.flag());
    image.uploaded_by_user = TRY(read.flag());
    image.prompt_used = TRY(read.optional_text());
    image.negative_prompt_used = TRY(read.optional_text());
    image.seed_used = TRY(read.optional_int64());
    image.width = TRY(read.optional_int32());
    image.height = TRY(read.optional_int32());
    image.file_size = TRY(read.optional_int64());
    image.style_lora = TRY(read.optional_text());
    image.style_lora_strength = as_float(TRY(read.optional_number()));
    image.subject_lora = TRY(read.optional_text());
    image.subject_lora_strength = as_float(TRY(read.optional_number()));
    image.source_image_id = TRY(read.optional_text());
    image.source_image_path = TRY(read.optional_text());
    image.source_strength = as_float(TRY(read.optional_number()));
    image.error_message = TRY(read.optional_text());
    image.created_at = TRY(read.text());
    image.rendered_at = TRY(read.optional_text());
    image.backend = TRY(read.text());
    image.workflow_id = TRY(read.optional_text());
    image.workflow_hash = TRY(read.optional_text());
    return image;
}

void attach_absolute_path(std::string_view project_id, storyboard::AssetReferenceImage& image) {
    if (!image.image_path) return;
    const auto path = storyboard::reference_images_dir(project_id) / *image.image_path;
    image.absolute_path = utf8::to_lossy(path.native());
}

Result<storyboard::AssetReferenceImage> load_reference_image(sqlite::Connection& db,
                                                             std::string_view project_id,
                                                             std::string_view image_id) {
    auto select = TRY(db.prepare(reference_image_select() + "WHERE id = ?1 AND project_id = ?2"));
    TRY(select.bind_all(image_id, project_id));
    // The statement has to stand on a row before it is mapped; an empty result leaves here as the
    // error.
    TRY(storyboard::first_row(select));
    auto image = TRY(reference_image_from_row(select));
    attach_absolute_path(project_id, image);
    return image;
}

}  // namespace tolvane::imagegen
