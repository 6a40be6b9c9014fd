#pragma once
// The storyboard_shot_generations rows a shot still's run writes, all on the
// caller's connection by id: the 'generating' row inserted before the render,
// the seed kept in step with the figure count's re-rolls, and how the run
// ends the row.
//
// Errors: DatabaseError with SQLite's text. Threads: the connection's.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The run's row, inserted 'generating' with these of its fields: id, shot,
// project, image_path, prompt_used, seed_used, the size asked of the model,
// the style LoRA, the source image, refs_used, steps_used, created_at,
// backend and the workflow; the others keep the table's defaults.
Result<void> insert_still_render(StoryboardDb& db, const StoryboardShotGeneration& row);

Result<void> store_still_seed(StoryboardDb& db, std::string_view generation_id, std::int64_t seed);

// Status 'rendered' with the stored file's byte size and its own pixel size.
struct RenderedStill {
    std::int64_t file_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

Result<void> finish_still_render(StoryboardDb& db, std::string_view generation_id,
                                 const RenderedStill& still,
                                 std::chrono::system_clock::time_point rendered_at);

// Status 'error' with its text.
Result<void> fail_still_render(StoryboardDb& db, std::string_view generation_id,
                               std::string_view error_message);

}  // namespace tolvane::storyboard
