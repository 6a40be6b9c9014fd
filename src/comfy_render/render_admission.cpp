#include "comfy_render/render_admission.hpp"

#include "infra/managed_state.hpp"

namespace tolvane::imagegen::comfy {
namespace {

class AdmitEveryRender final : public RenderAdmission {
public:
    std::expected<AdmissionGuard, RenderRefusal> admit_render(const AdmissionRequest&) override {
        return AdmissionGuard();
    }
};

}  // namespace

RenderAdmission& render_admission(const ManagedState& app) {
    static AdmitEveryRender pass_through;
    RenderAdmission* registered = app.get<RenderAdmission>();
    return registered != nullptr ? *registered : pass_through;
}

}  // namespace tolvane::imagegen::comfy
