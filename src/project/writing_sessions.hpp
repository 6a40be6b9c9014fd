#pragma once
// Writing-session recording: the words a save added to a document, summed per
// document and local calendar day in the project's writing_sessions table.
//
// Errors: NotFound when the project does not exist (nothing is
// created then); DatabaseError with SQLite's message otherwise. Threads: any;
// each call uses its own connection and one statement, so concurrent
// recordings for the same document and day add up.

#include <cstdint>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::project::files {

// Adds `words` to the row (file_path, local date of clock.now()), creating it
// with created_at = now when it is the day's first recording. Opens
// project.db directly (created when missing), not through open_project_db.
Result<void> record_writing_session(std::string_view project_id, std::string_view file_path,
                                    std::int64_t words, const Clock& clock = system_clock());

}  // namespace tolvane::project::files
