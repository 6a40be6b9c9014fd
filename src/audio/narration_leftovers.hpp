#pragma once
// The start-up sweep of the narration files that no row names, which a
// narration an ended process was rendering left in the project's audio
// folder: a final pass's "<row id>.part.wav" (no row ever names one), and a
// "<name>.raw.wav" that is not the raw output of a file a row names. Only a
// regular file that counts as abandoned at `now` (is_abandoned_file) goes,
// so a file anything could still be writing stays.
//
// Cannot fail: a file that cannot be removed is logged as a warning and left
// for the next start (project::remove_entries_where). Threads: any; blocking,
// run before any narration can start.

#include <cstddef>
#include <string_view>

#include "audio/audio_db.hpp"
#include "infra/clock.hpp"

namespace tolvane::audio {

// Answers how many files went.
std::size_t sweep_narration_leftovers(AudioDb& db, std::string_view project_id,
                                      Clock::WallTime now);

}  // namespace tolvane::audio
