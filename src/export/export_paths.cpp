/*
 * Turns a project id, an output path and a chosen relative path into paths an export can use, or
 * refuses them. The functions keep no state and report failure in their results.
 */
#include "export/export_paths.hpp"

#include <system_error>

#include "infra/paths.hpp"

namespace tolvane::export_ {

namespace fs = std::filesystem;

Result<fs::path> exported_project_folder(std::string_view project_id) {
    auto missing = [&] {
        return std::unexpected(
            AppError::not_found("Project not found: " + std::string(project_id)));
    };
    // The id is checked before it becomes part of a path. A malformed id and an absent project
    // give the same error, so callers cannot tell them apart.
    if (!paths::is_valid_project_id(project_id)) return missing();
    fs::path folder = paths::project_dir(project_id);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status)) return missing();
    return folder;
}

Result<void> create_output_folder(const fs::path& output_path) {
    const fs::path folder = output_path.parent_path();
    // A bare name such as "book.zip" has an empty parent, and there is no folder to create.
    if (folder.empty()) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    return {};
}

std::optional<fs::path> guarded_project_file(const fs::path& project, std::string_view relative) {
    auto joined = paths::resolve_project_path(project, relative);
    if (!joined) return std::nullopt;
    return std::move(*joined);
}

}  // namespace tolvane::export_
