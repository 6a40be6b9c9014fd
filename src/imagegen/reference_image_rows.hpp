#pragma once
// Rows of asset_reference_images as the interface sees them: the full-row
// column list every select reads, the mapping of one row to its record, the
// computed absolute path, and the re-read of one row by id.
//
// Errors: a stored value of the wrong type (or a width or height outside the
// 32-bit range) fails the whole read as DatabaseError naming the column; a
// re-read that finds no row is DatabaseError "Query returned no rows".
// Threads: the connection's.

#include <array>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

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
Result<storyboard::AssetReferenceImage> reference_image_from_row(const sqlite::Statement& row);

// Sets absolutePath to the project's refs folder joined with imagePath (invalid
// UTF-8 replaced) when imagePath is set; leaves it empty otherwise.
void attach_absolute_path(std::string_view project_id, storyboard::AssetReferenceImage& image);

// The row `image_id` of `project_id` on the caller's connection, with its
// absolute path: how a row is returned after it was written. An image of
// another project is not found.
Result<storyboard::AssetReferenceImage> load_reference_image(sqlite::Connection& db,
                                                             std::string_view project_id,
                                                             std::string_view image_id);

}  // namespace tolvane::imagegen
