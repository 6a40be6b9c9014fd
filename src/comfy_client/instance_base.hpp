#pragma once
// The base address the Load to ComfyUI commands talk to: the settings'
// baseUrl trimmed of white space, as their sentences quote it.
//
// Errors: "Set the instance address first, then try again." for a blank
// address; "Credentials in the server address are not supported" for one
// holding user information, so that no sentence ever repeats it.
// Threads: any; reads the settings file.

#include <filesystem>
#include <string>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> instance_base(const std::filesystem::path& app_dir);

}  // namespace tolvane::imagegen::comfy
