#pragma once
// The instance's saved-workflow store as a set of names: GET /userdata with
// dir=workflows and recurse=true (the quick limit). The names are paths
// relative to the store ("tolvane/a-1a2b3c4d.json"), trimmed, blanks
// dropped; an answer that is not an array lists nothing.
//
// Errors: userdata_url's sentences; "No response from {base} within 5s.";
// "Could not reach {base}: {error}"; "{base} has no /userdata API — update
// ComfyUI to load workflows onto it." (404); "ComfyUI /userdata answered
// {status}" (any other status); "{base} did not return a workflow listing:
// {error}" (a body that is not JSON or broke off).
// Threads: any; blocking.

#include <set>
#include <string>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

KindedResult<std::set<std::string>> fetch_workflow_listing(const ComfyServer& server);

}  // namespace tolvane::imagegen::comfy
