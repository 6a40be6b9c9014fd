#pragma once
// The base address of the ComfyUI server as it is stored: what the user
// typed, checked as a URL and kept in the user's own letters, except for a
// lower-cased scheme and no trailing "/".
//
// Errors, in the order they are checked (the first wins):
// "ComfyUI URL is required."; "Invalid URL: {reason}";
// "Unsupported URL scheme '{scheme}' — use http or https.";
// "URL must include a host."; "Credentials in the server address are not
// supported" (no user name or password is ever repeated in a message);
// "ComfyUI URL must not include a query string or fragment.".
// Pure; any thread.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> normalize_base_url(std::string_view typed);

}  // namespace tolvane::imagegen::comfy
