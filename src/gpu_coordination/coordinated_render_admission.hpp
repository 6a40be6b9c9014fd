#pragma once
// The render run's admission as GPU coordination fills it: render admission
// on the request's host, and on a refusal the refusal record stored in the
// render-refusal inbox (the clip slot for a clip) before the run reports the
// sentence with that record. The set-up hook registers one with the managed state under the
// type imagegen::comfy::RenderAdmission.
//
// Threads: any; several renders may ask at once.

#include "comfy_render/render_admission.hpp"
#include "gpu_coordination/admission.hpp"

namespace tolvane::gpu_coordination {

class CoordinatedRenderAdmission final : public imagegen::comfy::RenderAdmission {
public:
    explicit CoordinatedRenderAdmission(RenderAdmissionContext context)
        : m_context(std::move(context)) {}

    std::expected<imagegen::comfy::AdmissionGuard, imagegen::comfy::RenderRefusal> admit_render(
        const imagegen::comfy::AdmissionRequest& request) override;

private:
    RenderAdmissionContext m_context;
};

}  // namespace tolvane::gpu_coordination
