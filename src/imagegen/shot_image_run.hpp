#pragma once
// The shot still run behind the "generate_shot_image" command: the plan
// (shot_image_plan.hpp), a "generating" row of storyboard_shot_generations,
// the prompt log's render record, the render (the chosen ComfyUI workflow
// through GPU admission, or the cloud), then the still and its thumbnail in
// the shot's folder and the row "rendered" with the written file's size,
// pixel size (from its header; the canvas when that cannot be read) and
// time. Answers the row as re-read by id and project. `on_row` is told the
// new row's id right after the insert.
//
// Errors: the plan's, with no row (no_route set when no render route fits
// the request); the insert's DatabaseError, with no row.
// After the insert every failure marks the row "error" with its text (where
// the database can still be reached) and is returned: a failed render as
// InternalError with the render's text, the folder or file write as its
// IoError, the 'rendered' update as DatabaseError. A thumbnail that cannot
// be written is only logged. No connection is held while the render runs.
//
// Threads: an async-runtime task; it waits for the render on the blocking
// pool.

#include "imagegen/generation_services.hpp"
#include "imagegen/row_inserted.hpp"
#include "imagegen/run_failure.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::imagegen {

RunResult<storyboard::StoryboardShotGeneration> generate_shot_image(
    const storyboard::GenerateShotImageInput& input, GenerationServices& services,
    const RowInserted& on_row = {});

}  // namespace tolvane::imagegen
