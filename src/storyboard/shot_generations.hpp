#pragma once
// The rows of storyboard_shot_generations as they are read and removed: one
// still of a shot per render attempt. The runs insert and update the rows
// (still_render_rows); these operations re-read, list, find the still's file,
// read a keyframe's row and delete.
//
// Errors: AppError. Opening the database fails as open_storyboard_db does; every
// query failure, an unknown id and a stored value that does not fit its field
// are DatabaseError ("Query returned no rows" for no row). Every read by id
// also matches the project id, so one project never reaches another's rows.
// Threads: any; each call opens its own connection or uses the caller's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// "id, shot_id, …, workflow_hash": the 24 columns every full-row read selects.
const std::string& shot_generation_columns();

// One row selected with shot_generation_columns, by position.
Result<StoryboardShotGeneration> shot_generation_from_row(const sqlite::Statement& row);

// The row with this id in this project.
Result<StoryboardShotGeneration> load_shot_generation(StoryboardDb& db, std::string_view project_id,
                                                      std::string_view generation_id);

// The shot's rows in this project, newest first by created_at.
Result<std::vector<StoryboardShotGeneration>> query_shot_generations(StoryboardDb& db,
                                                                     std::string_view project_id,
                                                                     std::string_view shot_id);
Result<std::vector<StoryboardShotGeneration>> load_shot_generations(std::string_view project_id,
                                                                    std::string_view shot_id);

// The still's file through the path guard. A row without an image_path is no
// row; whether the still is on disk (a row still generating) is not looked at.
Result<std::filesystem::path> shot_generation_file(std::string_view project_id,
                                                   std::string_view generation_id);

// What a clip's keyframe reads of a still of any shot of the project.
struct StillKeyframeRow {
    std::string shot_id;
    std::string status;
    std::optional<std::string> image_path;
};

// The still's row; none when the project has no such still.
Result<std::optional<StillKeyframeRow>> still_keyframe_row(StoryboardDb& db,
                                                           std::string_view project_id,
                                                           std::string_view still_id);

struct StoredStillSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The stored size of a still of this project; any failure, a missing side or
// a negative one gives none.
std::optional<StoredStillSize> stored_still_size(StoryboardDb& db, std::string_view project_id,
                                                 std::string_view still_id);

// Clears the shots' choice of the row, removes the row, then its thumbnail
// and still (their removal failures are ignored). An unknown id succeeds.
Result<void> delete_shot_generation_inner(std::string_view project_id,
                                          std::string_view generation_id);

}  // namespace tolvane::storyboard
