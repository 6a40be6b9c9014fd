#include "comfy_render/progress_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

EmitterSlot<ComfyProgress>& installed() {
    static EmitterSlot<ComfyProgress> slot;
    return slot;
}

}  // namespace

void set_progress_emitter(ProgressEmitter emitter) {
    installed().install(std::move(emitter));
}

ComfyProgress progress_record(const ProgressTarget& target, std::string_view stage,
                              const ProgressDetail& detail) {
    return ComfyProgress{
        .generation_id = target.generation_id,
        .shot_id = target.shot_id,
        .asset_version_id = target.asset_version_id,
        .stage = std::string(stage),
        .step = detail.step,
        .total_steps = detail.total_steps,
        .queue_position = detail.queue_position,
        .message = detail.message,
        .kind = target.video ? std::optional<std::string>("video") : std::nullopt,
    };
}

void emit_progress(const ProgressTarget& target, std::string_view stage,
                   const ProgressDetail& detail) {
    const TextResult<void> sent = installed().emit(progress_record(target, stage, detail));
    if (!sent) {
        log::write(log::Level::Debug, "comfy", "a progress event was not delivered",
                   {{"stage", stage}, {"error", sent.error()}});
    }
}

ProgressRelay progress_relay(ProgressTarget target) {
    return [target = std::move(target)](std::string_view stage, const ProgressDetail& detail) {
        emit_progress(target, stage, detail);
    };
}

}  // namespace tolvane::imagegen::comfy
