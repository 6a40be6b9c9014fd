/*
 * Turns a render request into the target its progress events carry, filling exactly one of the two
 * ids, chosen by the target's kind.
 */
#include "comfy_render/render_request.hpp"

namespace tolvane::imagegen::comfy {

ProgressTarget progress_target(const ComfyRenderRequest& request) {
    const bool shot = request.target.kind == TargetKind::Shot;
    return {.generation_id = request.generation_id,
            .shot_id = shot ? std::optional(request.target.id) : std::nullopt,
            .asset_version_id = shot ? std::nullopt : std::optional(request.target.id),
            .video = request.video};
}

}  // namespace tolvane::imagegen::comfy
