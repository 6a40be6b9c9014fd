/*
 * Reads rows of asset_reference_images into records and finds the stored file of one image. The
 * full-row reads share one path: reference_image_select supplies the column list, the caller adds
 * its WHERE clause and binds it, reference_image_from_row turns the current row into a record, and
 * attach_absolute_path fills in the one field that has no column. collect runs the last two steps
 * for the gallery lists, load_reference_image for a single row. reference_image_file stands apart,
 * reading just the file name and resolving it through the path guard.
 */
#include "storyboard/reference_image_rows.hpp"

#include "infra/paths.hpp"
#include "infra/utf8.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

// The reader yields doubles while the record holds floats, so a stored 0.8 becomes the nearest
// float, about 0.80000001. An absent value stays absent and does not turn into 0.
std::optional<float> as_float(std::optional<double> value) {
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

// Every remaining row of a bound full-row select, with absolute paths.
Result<std::vector<AssetReferenceImage>> collect(sqlite::Statement& select,
                                                 std::string_view project_id) {
    std::vector<AssetReferenceImage> images;
    // A step or a conversion that fails returns at once, and the images gathered so far are
    // dropped.
    while (TRY(select.step()) == sqlite::Step::Row) {
        images.push_back(TRY(reference_image_from_row(select)));
        attach_absolute_path(project_id, images.back());
    }
    return images;
}

}  // namespace

const std::string& reference_image_select() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The trailing space lets callers append "WHERE" directly.
    static const std::string select =
        "SELECT " + column_list(REFERENCE_IMAGE_COLUMNS) + " FROM asset_reference_images ";
    return select;
}

Result<AssetReferenceImage> reference_image_from_row(const sqlite::Statement& row) {
    // The reads below name no column: each takes the next one of REFERENCE_IMAGE_COLUMNS, so their
    // order must match that list exactly. Swapping starred and locked, its seventh and eighth
    // entries, would still read without an error, since both are flags, but would mix up their
    // values. A new column needs its read at the same position.
    RowReader read(row, REFERENCE_IMAGE_COLUMNS);
    AssetReferenceImage image;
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

void attach_absolute_path(std::string_view project_id, AssetReferenceImage& image) {
    if (!image.image_path) return;
    const auto path = reference_images_dir(project_id) / *image.image_path;
    image.absolute_path = utf8::to_lossy(path.native());
}

Result<AssetReferenceImage> load_reference_image(StoryboardDb& db, std::string_view project_id,
                                                 std::string_view image_id) {
    auto select = TRY(db.prepare(reference_image_select() + "WHERE id = ?1 AND project_id = ?2"));
    TRY(select.bind_all(image_id, project_id));
    // Turns an empty result into an error, so the mapping below has a current row to read.
    TRY(first_row(select));
    auto image = TRY(reference_image_from_row(select));
    attach_absolute_path(project_id, image);
    return image;
}

Result<std::vector<AssetReferenceImage>> list_asset_reference_images(
    std::string_view project_id, std::string_view asset_version_id) {
    auto db = TRY(open_storyboard_db(project_id));
    auto select =
        TRY(db.prepare(reference_image_select() + "WHERE asset_version_id = ?1 AND project_id = ?2 "
                                                  "ORDER BY created_at DESC"));
    TRY(select.bind_all(asset_version_id, project_id));
    return collect(select, project_id);
}

Result<std::vector<AssetReferenceImage>> list_reference_images_for_versions(
    std::string_view project_id, std::span<const std::string> version_ids) {
    // Has to come before the open; the overload's own check would be too late to spare a project
    // without a database.
    if (version_ids.empty()) return {};
    auto db = TRY(open_storyboard_db(project_id));
    return list_reference_images_for_versions(db, project_id, version_ids);
}

Result<std::vector<AssetReferenceImage>> list_reference_images_for_versions(
    StoryboardDb& db, std::string_view project_id, std::span<const std::string> version_ids) {
    // Repeated for callers that bring their own connection; it saves a query that could match
    // nothing.
    if (version_ids.empty()) return {};
    std::string placeholders;
    // A bare ? takes the number after the highest one so far, so three ids give "?, ?, ?" for
    // parameters 1 to 3, and the project id follows as ?4.
    for (std::size_t index = 0; index < version_ids.size(); ++index) {
        placeholders += index == 0 ? "?" : ", ?";
    }
    // The order runs across all the versions together, so images of different versions can
    // alternate and a caller wanting one gallery per version has to group them. An id listed twice
    // does not repeat its images, because IN tests each row once.
    auto select =
        TRY(db.prepare(reference_image_select() + "WHERE asset_version_id IN (" + placeholders +
                       ") AND project_id = ?" + std::to_string(version_ids.size() + 1) +
                       " ORDER BY created_at DESC"));
    int index = 0;
    // Parameters count from 1, hence the increment before use. After three ids index is 3, and the
    // project id goes to 4, the number written into the query above.
    for (const std::string& version_id : version_ids) TRY(select.bind(++index, version_id));
    TRY(select.bind(index + 1, project_id));
    return collect(select, project_id);
}

Result<std::filesystem::path> reference_image_file(std::string_view project_id,
                                                   std::string_view image_id) {
    static constexpr std::array<std::string_view, 1> PATH_COLUMN = {"image_path"};
    std::string name;
    {
        auto db = TRY(open_storyboard_db(project_id));
        // Leaving out null names here lets the read below use text(), which expects a value.
        auto select =
            TRY(db.prepare("SELECT image_path FROM asset_reference_images "
                           "WHERE id = ?1 AND project_id = ?2 AND image_path IS NOT NULL"));
        TRY(select.bind_all(image_id, project_id));
        TRY(first_row(select));
        name = TRY(RowReader(select, PATH_COLUMN).text());
    }
    // The name is stored text: it reaches the file system only through the guard.
    auto file = paths::resolve_project_path(reference_images_dir(project_id), name,
                                            paths::AllowStudio::Yes);
    // The guard reports plain text, which is wrapped here as the AppError this function returns.
    if (!file) return std::unexpected(AppError::invalid_input(file.error()));
    return std::move(*file);
}

}  // namespace tolvane::storyboard
