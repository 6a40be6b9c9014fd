/*
 * Both listings append their own WHERE clause to the shared full-row select, bind the version ids
 * first and the project id after them, then hand the statement to collect. That steps it to the
 * end, mapping each row and filling in its path before the next step. A failure at one row drops
 * what was gathered, so a caller gets the whole list or an error.
 */
#include "imagegen/reference_image_listing.hpp"

#include "imagegen/reference_image_rows.hpp"
#include "project/project_db.hpp"

namespace tolvane::imagegen {

namespace {

using storyboard::AssetReferenceImage;

// Every remaining row of a bound full-row select, with absolute paths.
Result<std::vector<AssetReferenceImage>> collect(sqlite::Statement& select,
                                                 std::string_view project_id) {
    std::vector<AssetReferenceImage> images;
    while (TRY(select.step()) == sqlite::Step::Row) {
        images.push_back(TRY(reference_image_from_row(select)));
        attach_absolute_path(project_id, images.back());
    }
    return images;
}

}  // namespace

Result<std::vector<AssetReferenceImage>> list_asset_reference_images(
    std::string_view project_id, std::string_view asset_version_id) {
    auto db = TRY(project::open_project_db(project_id));
    auto select =
        TRY(db.prepare(reference_image_select() + "WHERE asset_version_id = ?1 AND project_id = ?2 "
                                                  "ORDER BY created_at DESC"));
    TRY(select.bind_all(asset_version_id, project_id));
    return collect(select, project_id);
}

Result<std::vector<AssetReferenceImage>> list_reference_images_for_versions(
    std::string_view project_id, std::span<const std::string> version_ids) {
    if (version_ids.empty()) return {};
    std::string placeholders;
    // One plain ? per id: three ids give "?, ?, ?", which SQLite numbers 1 to 3, so the project id
    // below is written as ?4.
    for (std::size_t index = 0; index < version_ids.size(); ++index) {
        placeholders += index == 0 ? "?" : ", ?";
    }
    auto db = TRY(project::open_project_db(project_id));
    auto select =
        TRY(db.prepare(reference_image_select() + "WHERE asset_version_id IN (" + placeholders +
                       ") AND project_id = ?" + std::to_string(version_ids.size() + 1) +
                       " ORDER BY created_at DESC"));
    // Bind positions start at 1, hence the pre-increment. After the loop index equals the id
    // count, so index + 1 is the project's number in the SQL.
    int index = 0;
    for (const std::string& version_id : version_ids) TRY(select.bind(++index, version_id));
    TRY(select.bind(index + 1, project_id));
    return collect(select, project_id);
}

}  // namespace tolvane::imagegen
