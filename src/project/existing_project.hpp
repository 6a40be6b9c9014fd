#pragma once
// The folder of a project that exists. A caller's project id becomes a path
// only through here: an id that is not one plain path component, or whose
// folder is missing, is NotFound "Project '{id}' not found", so that writes for
// a missing project create neither a folder nor a database.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::project {

Result<std::filesystem::path> existing_project_dir(std::string_view project_id);

}  // namespace tolvane::project
