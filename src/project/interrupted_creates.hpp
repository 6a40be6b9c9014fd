#pragma once
// The start-up sweep of the project folders that creates an ended process
// left short of a whole project, holding nothing a user wrote: an empty
// folder, one holding only an empty .studio, or one whose .studio holds only
// the record (project.json, whole, with no database beside it) or only the
// database and its files with no record (a create writes the record last),
// beside the record's temporaries. Each counts once it has gone unwritten for
// STALE_TEMPORARY_AGE at `now` (is_abandoned_file, is_stale_temporary; an
// empty folder by its own time). No listing shows such a folder as a finished
// project, and nothing else would ever remove it. A folder with anything else
// in it (a document, an image, a folder of the user's, the database or any of
// its files), a link, or one that cannot be read is left alone.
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
