/*
 * Tells whether a pushed workflow copy still matches its source, by comparing the hash stamped in
 * the copy with a fresh hash of the source text.
 */
#include "imagegen/comfy/source_stamp.hpp"

#include "imagegen/comfy/sha256_hex.hpp"
#include "imagegen/comfy/ui_format.hpp"

namespace tolvane::imagegen::comfy {

bool carries_source_stamp(std::string_view copy_text, std::string_view source_sha256) {
    return pushed_source_sha256(copy_text) == source_sha256;
}

ComfyRemoteWorkflowState copy_state(std::string_view copy_text,
                                    const TextResult<std::string>& source_text) {
    // A source that could not be read counts as stale.
    if (source_text && carries_source_stamp(copy_text, sha256_hex(*source_text))) {
        return ComfyRemoteWorkflowState::Current;
    }
    return ComfyRemoteWorkflowState::Stale;
}

}  // namespace tolvane::imagegen::comfy
