#pragma once
// The folder of a project that exists. A project exists when its
// .studio/project.json does: a folder under the projects folder without one is
// no project, for every operation alike. A caller's project id becomes a path
// only through here: an id that is not one plain path component, or whose
// project.json is missing, is NotFound "Project '{id}' not found", so that
// writes for a missing project create neither a folder nor a database and
// nothing is written into (or removed from) a folder that is not a project.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::project {

Result<std::filesystem::path> existing_project_dir(std::string_view project_id);

}  // namespace tolvane::project
