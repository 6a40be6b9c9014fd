#pragma once
// The SHA-256 of a model file, read in small chunks so the 175 MB export
// never sits in memory whole.

#include <expected>
#include <filesystem>
#include <string>

#include "figcount_detector/fig_count_error.hpp"

namespace tolvane::figcount {

// 64 lower-case hexadecimal characters. A file that cannot be opened is
// ModelMissing; a failing read an ImageFailure "while hashing: {cause}".
// Blocking; any thread.
std::expected<std::string, FigCountError> model_digest(const std::filesystem::path& model);

}  // namespace tolvane::figcount
