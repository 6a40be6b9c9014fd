#pragma once
// The rows of a project's rendered media that a run left "generating"
// because its process ended: start-up marks them "error" with
// INTERRUPTED_MESSAGE, since nothing else will ever finish them. A ComfyUI
// render keeps its prompt's id with its row (comfy_prompt_id), so that the
// prompts the marked rows had queued can be cancelled. Only rows created
// before `started_at` (this process's start) are touched, so a render this
// process has begun is never swept.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

inline constexpr std::string_view INTERRUPTED_MESSAGE =
    "the render was interrupted: the application ended before it finished";

// The tables of a project's rendered media.
enum class MediaTable { ShotStill, ShotClip, ReferenceImage };

struct SweptRenders {
    std::int64_t rows = 0;
    // The ComfyUI prompts the marked rows had queued.
    std::vector<std::string> prompt_ids;
};

// Marks the project's interrupted stills, clips and reference images.
// Errors: those of open_storyboard_db and SQLite. Threads: any; its own
// connection.
Result<SweptRenders> sweep_interrupted_renders(std::string_view project_id,
                                               std::chrono::system_clock::time_point started_at);

// Stores the queued prompt's id on the project's row of `table`.
// Errors: SQLite's. Threads: the connection's.
sqlite::SqlResult<void> keep_comfy_prompt_id(StoryboardDb& db, MediaTable table,
                                             std::string_view project_id, std::string_view row_id,
                                             std::string_view prompt_id);

}  // namespace tolvane::storyboard
