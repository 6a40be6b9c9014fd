#pragma once
// The path of one file of a shot's folder (a still, a thumbnail, a clip, a
// poster) from the names a row stores. The names are joined through the path
// guard, so a stored name such as "../x" or a link out of the shots folder
// never reaches the file system.
//
// Errors: InvalidInput with the guard's refusal. Computes only; creates
// nothing. Threads: any.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

Result<std::filesystem::path> shot_media_path(std::string_view project_id, std::string_view shot_id,
                                              std::string_view file_name);

}  // namespace tolvane::imagegen
