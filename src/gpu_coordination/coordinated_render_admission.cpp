/*
 * Adapts this module's render admission to the interface the render run calls. A grant passes its
 * guard on to the run; a refusal becomes one record, which goes as text to the run and as a
 * structure to the inbox. The record is completed first, then serialised, then moved away, and
 * that order keeps both copies alike.
 */
#include "gpu_coordination/coordinated_render_admission.hpp"

#include <string>
#include <utility>

#include "infra/json/codec.hpp"

namespace tolvane::gpu_coordination {
namespace {

RenderRouting routing_of(const imagegen::comfy::AdmissionRequest& request) {
    return {.target = request.target.kind == imagegen::comfy::TargetKind::Shot
                          ? RenderTarget::Shot
                          : RenderTarget::AssetVersion,
            .target_id = request.target.id,
            .generation_id = request.generation_id};
}

}  // namespace

std::expected<imagegen::comfy::AdmissionGuard, imagegen::comfy::RenderRefusal>
CoordinatedRenderAdmission::admit_render(const imagegen::comfy::AdmissionRequest& request) {
    auto admitted =
        gpu_coordination::admit_render(m_context, request.base_url, request.vram_floor_mb);
    if (admitted) {
        // A grant may come without a guard; the run then gets a default-constructed one, not an
        // error.
        if (!admitted->guard) return imagegen::comfy::AdmissionGuard();
        return imagegen::comfy::AdmissionGuard(std::move(*admitted->guard));
    }
    // Refers into `admitted`, which stays alive until the message and detail are built from it
    // below.
    const RenderRefusal& refusal = admitted.error();
    RenderRefusalInfo info = render_refusal_info(refusal, routing_of(request));
    if (request.video) info.kind = "video";
    // Must run before `info` is moved into the inbox, and after the kind is set.
    std::string record = json::to_text(info);
    // Only an admission with pools can refuse, so the inbox is there.
    m_context.pools->coordination()->render_refusals().record(
        std::move(info), m_context.pools->clock().monotonic_now());
    return std::unexpected(
        imagegen::comfy::RenderRefusal{.message = render_refusal_message(refusal),
                                       .detail = describe(refusal),
                                       .record = std::move(record)});
}

}  // namespace tolvane::gpu_coordination
