#pragma once
// Reading one file of the instance's user-data area back (GET, the quick
// limit). Reads of many files may run side by side on one server; each
// caller keeps its own answer, so no key travels with the request.
//
// Answers the file's text, or nothing when the instance answers 404.
// Errors: userdata_url's sentences; "No response from {base} within 5s.";
// "Could not reach {base}: {error}"; "ComfyUI /userdata answered {status}
// for '{path}'" for any other status; "Could not read '{path}' from {base}:
// {error}" when the body broke after a success status.
// Threads: any; blocking.

#include <optional>
#include <string>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

// `path` is relative to the user-data area ("workflows/tolvane/a-1a2b3c4d.json").
KindedResult<std::optional<std::string>> fetch_userdata_file(const ComfyServer& server,
                                                             std::string_view path);

}  // namespace tolvane::imagegen::comfy
