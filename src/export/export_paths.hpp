#pragma once
// The checks every document export starts with, and its reading of a chosen
// project file through the path guard.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::export_ {

// The project's folder, or NotFound "Project not found: {}" (the id) when its
// metadata cannot be read or the id is not one plain path component.
Result<std::filesystem::path> exported_project_folder(std::string_view project_id);

// Creates the folder of output_path with its missing ancestors (0777 less the
// umask); an output path without a folder needs none. IoError on failure.
Result<void> create_output_folder(const std::filesystem::path& output_path);

// A chosen project-relative path joined to the project through the path guard,
// whose links are resolved before the containment check; nullopt when the
// guard refuses the path, so nothing outside the project is ever read.
std::optional<std::filesystem::path> guarded_project_file(const std::filesystem::path& project,
                                                          std::string_view relative);

}  // namespace tolvane::export_
