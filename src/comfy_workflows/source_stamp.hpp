#pragma once
// Whether a copy of a library workflow on the instance is the one the
// library holds now: the copy's stamp (extra → tolvane → sourceSha256) is
// compared, byte for byte, with the digest of the library's stored API text.
// A copy that is not JSON, or whose stamp is missing or not text, is out of
// date; so is one whose library entry can no longer be read.
// Pure; any thread.

#include <string_view>

#include "comfy_client/records.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

bool carries_source_stamp(std::string_view copy_text, std::string_view source_sha256);

// `source_text` is the library's stored API text, or why it could not be read.
ComfyRemoteWorkflowState copy_state(std::string_view copy_text,
                                    const TextResult<std::string>& source_text);

}  // namespace tolvane::imagegen::comfy
