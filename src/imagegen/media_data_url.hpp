#pragma once
// A whole media file as a data URL, the form in which stills and clips reach
// the interface: "data:{media_type};base64," and the file's bytes in standard
// Base64 with padding.
//
// Errors: the IoError of reading the file. Blocking (reads the whole file).
// Threads: any.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

Result<std::string> media_data_url(const std::filesystem::path& file, std::string_view media_type);

}  // namespace tolvane::imagegen
