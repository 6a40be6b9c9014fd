#pragma once
// Rows of asset_reference_images as the interface sees them: the full-row
// column list every select reads, the mapping of one row to its record, the
// computed absolute path, the re-read of one row by id, the galleries of
// asset versions and the stored file of one image. Every read matches the
// project id too, whatever version ids rows share.
//
// Errors: a stored value of the wrong type (or a width or height outside the
// 32-bit range) fails the whole read as DatabaseError naming the column; a
// re-read that finds no row is DatabaseError "Query returned no rows". The
// operations that open their own connection fail as open_storyboard_db does.
// Threads: the connection's, or any where the operation opens its own.

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// Every full-row select reads exactly these columns, in this order.
inline constexpr std::array<std::string_view, 28> REFERENCE_IMAGE_COLUMNS = {
    "id",
    "asset_version_id",
    "project_id",
    "status",
    "image_path",
    "label",
    "starred",
    "locked",
    "uploaded_by_user",
    "prompt_used",
    "negative_prompt_used",
    "seed_used",
    "width",
    "height",
    "file_size",
    "style_lora",
    "style_lora_strength",
    "subject_lora",
    "subject_lora_strength",
    "source_image_id",
    "source_image_path",
    "source_strength",
    "error_message",
    "created_at",
    "rendered_at",
    "backend",
    "workflow_id",
    "workflow_hash",
};

// "SELECT id, asset_version_id, ... FROM asset_reference_images ": the start
// of every full-row select; the caller appends its WHERE clause.
const std::string& reference_image_select();

// The record of the statement's current row, columns as REFERENCE_IMAGE_COLUMNS;
// absolutePath is left empty.
Result<AssetReferenceImage> reference_image_from_row(const sqlite::Statement& row);

// Sets absolutePath to the project's refs folder joined with imagePath (invalid
// UTF-8 replaced) when imagePath is set; leaves it empty otherwise.
void attach_absolute_path(std::string_view project_id, AssetReferenceImage& image);

// The row `image_id` of `project_id` on the caller's connection, with its
// absolute path: how a row is returned after it was written. An image of
// another project is not found.
Result<AssetReferenceImage> load_reference_image(StoryboardDb& db, std::string_view project_id,
                                                 std::string_view image_id);

// The galleries of asset versions, newest first: the images of one version,
// or of several at once for the storyboard Library. An empty id list is
// answered without opening the database, so it succeeds even for a project
// without one.
Result<std::vector<AssetReferenceImage>> list_asset_reference_images(
    std::string_view project_id, std::string_view asset_version_id);
Result<std::vector<AssetReferenceImage>> list_reference_images_for_versions(
    std::string_view project_id, std::span<const std::string> version_ids);
// The same on the caller's connection.
Result<std::vector<AssetReferenceImage>> list_reference_images_for_versions(
    StoryboardDb& db, std::string_view project_id, std::span<const std::string> version_ids);

// The stored file of the project's image, joined to the references folder
// through the path guard. An image that is not the project's, or whose row
// has no file name, is DatabaseError "Query returned no rows"; a stored name
// the guard refuses is InvalidInput with the guard's text. The file itself is
// not looked at (a 'generating' row's file does not exist yet).
Result<std::filesystem::path> reference_image_file(std::string_view project_id,
                                                   std::string_view image_id);

}  // namespace tolvane::storyboard
