/*
 * Checks the id before building any path from it, then looks on disk for project.json, and answers
 * a bad id and a missing file with the same NotFound.
 */
#include "project/existing_project.hpp"

#include <system_error>

#include <fmt/format.h>

#include "infra/paths.hpp"

namespace tolvane::project {

Result<std::filesystem::path> existing_project_dir(std::string_view project_id) {
    if (paths::is_valid_project_id(project_id)) {
        std::error_code error;
        if (std::filesystem::exists(
                std::filesystem::status(paths::project_json_path(project_id), error))) {
            return paths::project_dir(project_id);
        }
    }
    return std::unexpected(AppError::not_found(fmt::format("Project '{}' not found", project_id)));
}

}  // namespace tolvane::project
