#pragma once
// The still of one shot generation on disk: the row's image_path in its
// shot's folder under the project's shot images, when that is a regular file
// (links followed). None for an unknown generation, one without an image
// yet, or a file that is gone.
//
// Errors: DatabaseError with SQLite's text when the query fails.
// Threads: the connection's; blocking reads.

#include <filesystem>
#include <optional>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::export_::video {

Result<std::optional<std::filesystem::path>> resolve_generation_image(
    sqlite::Connection& db, std::string_view project_id, std::string_view generation_id);

}  // namespace tolvane::export_::video
