#pragma once
// The still of one shot generation on disk, as an absolute path: the row's
// image_path in its shot's folder under the project's shot images, when that
// is a regular file (links followed). None for an unknown generation, one
// without an image yet, or a file that is gone. On the caller's connection,
// so that a run of lookups shares one.
//
// Errors: DatabaseError with SQLite's text when the query fails.
// Threads: the connection's; blocking reads.

#include <filesystem>
#include <optional>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

Result<std::optional<std::filesystem::path>> rendered_still_file(StoryboardDb& db,
                                                                 std::string_view project_id,
                                                                 std::string_view generation_id);

}  // namespace tolvane::storyboard
