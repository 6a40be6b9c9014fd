#pragma once
// GPU admission of one render, as the render run sees it: one call that may
// wait (behind a chat reply streaming on the same host, behind a render
// already in flight) and answers either a guard or a refusal. The guard
// counts the render as in flight on its host until the run drops it, which it
// does when the render ends, however it ends.
//
// GPU coordination ranks above this module, so it fills the seam by
// registering its RenderAdmission with the application's managed state (under
// the type RenderAdmission). Until one is registered every render is admitted
// at once and holds nothing.
//
// Threads: admit_render runs on the render's task and may block; an
// implementation must allow calls from several renders at once.

#include <concepts>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "comfy_render/render_request.hpp"

namespace tolvane {
class ManagedState;
}

namespace tolvane::imagegen::comfy {

// The headroom a clip asks for; stills and reference sheets ask for none.
inline constexpr std::uint64_t VIDEO_VRAM_FLOOR_MB = 90112;

// Whatever admission keeps until the render ends; dropping it releases that.
class AdmissionGuard {
public:
    AdmissionGuard() = default;
    template <class Held>
    requires(!std::same_as<std::decay_t<Held>, AdmissionGuard>) explicit AdmissionGuard(Held held)
        : m_held(std::make_shared<Held>(std::move(held))) {}
    AdmissionGuard(AdmissionGuard&&) noexcept = default;
    AdmissionGuard& operator=(AdmissionGuard&&) noexcept = default;
    AdmissionGuard(const AdmissionGuard&) = delete;
    AdmissionGuard& operator=(const AdmissionGuard&) = delete;

private:
    std::shared_ptr<void> m_held;
};

struct AdmissionRequest {
    // The request's base address, as the settings hold it.
    std::string base_url;
    std::uint64_t vram_floor_mb = 0;
    // The routing ids a refusal record carries; `video` makes its kind "video".
    RenderTarget target;
    std::string generation_id;
    bool video = false;
};

struct RenderRefusal {
    // The sentence shown to the user.
    std::string message;
    // The refusal's reason and figures as JSON text, for the log.
    std::string detail;
    // The refusal's record as JSON text, which the render's failure carries
    // to the command that answers it.
    std::string record;
};

class RenderAdmission {
public:
    virtual ~RenderAdmission() = default;
    // On a refusal the implementation has already stored its refusal record
    // (when its state is registered); the run only reports the refusal.
    virtual std::expected<AdmissionGuard, RenderRefusal> admit_render(
        const AdmissionRequest& request) = 0;
};

// The admission registered with `app`, or the one that admits every render.
RenderAdmission& render_admission(const ManagedState& app);

}  // namespace tolvane::imagegen::comfy
