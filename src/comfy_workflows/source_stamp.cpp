/*
 * Hashes the library's text afresh and compares the result with the digest stamped into the copy.
 */
#include "comfy_workflows/source_stamp.hpp"

#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/ui_format.hpp"

namespace tolvane::imagegen::comfy {

bool carries_source_stamp(std::string_view copy_text, std::string_view source_sha256) {
    return pushed_source_sha256(copy_text) == source_sha256;
}

ComfyRemoteWorkflowState copy_state(std::string_view copy_text,
                                    const TextResult<std::string>& source_text) {
    // The readability test must come first, since an unreadable source holds an error and no text
    // to hash.
    if (source_text && carries_source_stamp(copy_text, sha256_hex(*source_text))) {
        return ComfyRemoteWorkflowState::Current;
    }
    return ComfyRemoteWorkflowState::Stale;
}

}  // namespace tolvane::imagegen::comfy
