#pragma once
// The rows of storyboard_shot_video_generations: a shot's clips, rendered on
// the user's ComfyUI. The video run inserts and finishes the rows
// (clip_render_rows); these operations re-read, list, find the clip's file,
// delete and choose the shot's clip.
//
// Errors: AppError, as in shot_generations.hpp: open_storyboard_db's errors,
// DatabaseError for query failures, no row ("Query returned no rows") and a
// stored value that does not fit its field. Reads by id match the project id.
// Threads: any; each call opens its own connection or uses the caller's.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// "id, shot_id, …, workflow_hash": the 25 columns every full-row read selects.
const std::string& video_generation_columns();

// One row selected with video_generation_columns, by position.
Result<StoryboardShotVideoGeneration> video_generation_from_row(const sqlite::Statement& row);

// The clip with this id in this project.
Result<StoryboardShotVideoGeneration> load_video_generation(StoryboardDb& db,
                                                            std::string_view project_id,
                                                            std::string_view clip_id);

// The shot's clips, newest first by created_at.
Result<std::vector<StoryboardShotVideoGeneration>> list_shot_video_generations(
    std::string_view project_id, std::string_view shot_id);

// The clip's file through the path guard; a clip not rendered (no
// video_path) is no row. Whether the file is on disk is not looked at.
Result<std::filesystem::path> shot_video_generation_file(std::string_view project_id,
                                                         std::string_view clip_id);

// Clears the shot's pointer to the clip (updated_at untouched), removes the
// row, then the clip and poster files (their failures ignored). An unknown
// id succeeds.
Result<void> delete_shot_video_generation(std::string_view project_id, std::string_view clip_id);

// Sets the shot's chosen clip, or clears it when clip_id is none, and moves
// its updated_at. Only a rendered clip of that shot can be chosen:
// InvalidInput "that clip does not belong to this shot" / "that clip has not
// finished rendering"; DatabaseError "shot {id} not found".
Result<void> set_shot_chosen_video_generation(std::string_view project_id, std::string_view shot_id,
                                              const std::optional<std::string>& clip_id,
                                              const Clock& clock = system_clock());

}  // namespace tolvane::storyboard
