/*
 * Reads the rows a render needs, each function with one prepared SELECT whose columns are then
 * taken strictly left to right by a RowReader. The column tables give that reader the names it
 * puts into its errors, so table, SELECT and read order have to change together. Only the version
 * lookup checks the project; the two image lookups rely on the ids they are given.
 */
#include "storyboard/reference_render_sources.hpp"

#include <array>

#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

// These arrays have static storage, as the reader keeps only a span of them. The names leave out
// the SELECT's table aliases.
constexpr std::array<std::string_view, 3> VERSION_COLUMNS = {
    "project_id", "visual_reference_prompt", "lora_binding"};

constexpr std::array<std::string_view, 6> STARRED_COLUMNS = {"id",     "image_path", "width",
                                                             "height", "status",     "seed_used"};

constexpr std::array<std::string_view, 6> RENDER_REFERENCE_COLUMNS = {
    "image_path", "width", "height", "status", "asset_version_id", "starred"};

}  // namespace

Result<VersionReferencePrompt> load_version_reference_prompt(StoryboardDb& db,
                                                             std::string_view project_id,
                                                             std::string_view asset_version_id) {
    // The project id lives on the asset, not on the version, hence the join.
    auto select = TRY(db.prepare(
        "SELECT a.project_id, av.visual_reference_prompt, av.lora_binding FROM asset_versions av "
        "JOIN assets a ON a.id = av.asset_id WHERE av.id = ?1"));
    TRY(select.bind_all(asset_version_id));
    TRY(first_row(select));
    RowReader read(select, VERSION_COLUMNS);
    const std::string owner = TRY(read.text());
    // Ownership is settled before the prompt and binding are read, so a foreign version gets the
    // project error even if those columns hold a wrong type.
    if (owner != project_id)
        return std::unexpected(
            AppError::not_in_project("asset_version does not belong to this project"));
    VersionReferencePrompt version;
    version.visual_reference_prompt = TRY(read.text());
    version.lora_binding = TRY(read.optional_text());
    return version;
}

Result<std::optional<StarredReferenceRow>> starred_reference_row(
    StoryboardDb& db, std::string_view asset_version_id) {
    auto select = TRY(db.prepare(
        "SELECT id, image_path, width, height, status, seed_used FROM asset_reference_images "
        "WHERE asset_version_id = ?1 AND starred = 1"));
    TRY(select.bind_all(asset_version_id));
    // No starred image is an ordinary result here, so this steps by hand instead of using
    // first_row, which would make it an error. One step is enough: the unique index allows one
    // starred row per version.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    RowReader read(select, STARRED_COLUMNS);
    StarredReferenceRow row;
    row.id = TRY(read.text());
    row.image_path = TRY(read.text());
    // Width and height are nullable columns, so a missing size stays empty and does not become 0.
    row.width = TRY(read.optional_int32());
    row.height = TRY(read.optional_int32());
    row.status = TRY(read.text());
    row.seed_used = TRY(read.optional_int64());
    return row;
}

Result<RenderReferenceRow> render_reference_row(StoryboardDb& db, std::string_view image_id) {
    auto select =
        TRY(db.prepare("SELECT image_path, width, height, status, asset_version_id, starred FROM "
                       "asset_reference_images WHERE id = ?1"));
    TRY(select.bind_all(image_id));
    TRY(first_row(select));
    RowReader read(select, RENDER_REFERENCE_COLUMNS);
    RenderReferenceRow row;
    row.image_path = TRY(read.text());
    row.width = TRY(read.optional_int32());
    row.height = TRY(read.optional_int32());
    row.status = TRY(read.text());
    row.asset_version_id = TRY(read.text());
    // SQLite has no boolean type; the flag is stored as an integer, and any nonzero value counts
    // as starred.
    row.starred = TRY(read.int64()) != 0;
    return row;
}

}  // namespace tolvane::storyboard
