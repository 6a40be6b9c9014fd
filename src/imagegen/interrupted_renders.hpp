#pragma once
// Rows a run left "generating" because its process ended: nothing else will
// ever finish them, so start-up marks them "error" with INTERRUPTED_MESSAGE.
// Only rows created before `started_at` (this process's start) are touched,
// so a render this process has begun is never swept.
//
// Threads: any; blocking (opens each project's database).

#include <chrono>
#include <cstdint>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

inline constexpr std::string_view INTERRUPTED_MESSAGE =
    "the render was interrupted: the application ended before it finished";

// Marks the project's interrupted stills, clips and reference images;
// returns how many rows changed. Errors: those of open_project_db and SQLite.
Result<std::int64_t> sweep_interrupted_renders(std::string_view project_id,
                                               std::chrono::system_clock::time_point started_at);

// The same over every project with a database; a project that fails is
// logged (target storyboard_shot_imagegen) and skipped.
void sweep_all_interrupted_renders(std::chrono::system_clock::time_point started_at);

}  // namespace tolvane::imagegen
