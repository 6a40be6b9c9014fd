#pragma once
// The start-up sweep of the project folders that creates a crash interrupted
// left before the record was in place: a folder of the projects folder that
// holds nothing but .studio, which holds nothing but temporaries of
// project.json that count as stale at `now` (is_stale_temporary). No listing
// shows such a folder, and nothing else would ever remove it. A folder with
// anything else in it, a link, or one that cannot be read is left alone.
//
// Never fails: a folder that cannot be removed is logged and left for the
// next start. Threads: any; blocking file calls, run before any command can
// create a project.

#include <cstddef>

#include "infra/clock.hpp"

namespace tolvane::project {

// Answers how many folders went.
std::size_t sweep_interrupted_creates(Clock::WallTime now);

}  // namespace tolvane::project
