#pragma once
// The start-up sweep of the project folders that creates an ended process
// left short of a whole project, holding nothing a user wrote: an empty
// folder, one holding only an empty .studio, or one whose .studio holds only
// the record (project.json, whole, with no database beside it) or only the
// create's mark, with or without the database and its files beside it (a
// create marks the folder first and writes the record last), beside the
// temporaries of the record and of the mark. Each counts once it has gone
// unwritten for STALE_TEMPORARY_AGE at `now` (is_abandoned_file,
// is_stale_temporary; an empty folder by its own time). No listing shows such
// a folder as a finished project, and nothing else would ever remove it. A
// folder with anything else in it (a document, an image, a folder of the
// user's, a database without the mark or beside the record), a link, or one
// that cannot be read is left alone: a project whose record went missing
// (removed by hand, or not yet delivered by a copier that writes the database
// first) keeps everything its database holds.
//
// Never fails: a folder that cannot be removed is logged and left for the
// next start. Threads: any; blocking file calls, run before any command can
// create a project.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "infra/clock.hpp"

namespace tolvane::project {

// The create's mark, ".studio/project.creating": written (atomically, empty)
// before anything else of a new project, removed once its record is in.
std::filesystem::path create_mark_path(std::string_view project_id);

// Answers how many folders went.
std::size_t sweep_interrupted_creates(Clock::WallTime now);

}  // namespace tolvane::project
