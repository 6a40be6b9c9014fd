#pragma once
// Narration rows a run left "rendering" because its process ended: start-up
// gives them the state the audio editor's sync gives a row that no narration
// is rendering, "stale" when the row still names audio, else "pending", with
// no error message, so that they can be narrated again at once. Only rows
// last updated before `started_at` (this process's start) are touched, so a
// narration this process has begun is never swept.
//
// Errors: those of SQLite.
// Threads: any; blocking (writes the project's database).

#include <chrono>
#include <cstdint>
#include <string_view>

#include "audio/audio_db.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

// Returns how many rows changed; `clock` dates the change.
Result<std::int64_t> sweep_interrupted_narrations(AudioDb& db, std::string_view project_id,
                                                  std::chrono::system_clock::time_point started_at,
                                                  const Clock& clock = system_clock());

}  // namespace tolvane::audio
