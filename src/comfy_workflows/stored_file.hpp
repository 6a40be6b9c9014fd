#pragma once
// One whole file of the workflow library written atomically (temporary name,
// flush, rename), with its failure as the user's sentence: the caller's
// sentence start followed by the system's description.
//
// Threads: any; blocking file I/O.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// Replaces any file at `path`. Error: `failure` + the system error, e.g.
// "Failed to store the workflow: " + "No space left on device (os error 28)".
TextResult<void> store_file(const std::filesystem::path& path, std::string_view bytes,
                            std::string_view failure);

}  // namespace tolvane::imagegen::comfy
