/*
 * Keeps one process-wide emitter and passes it progress records built from a target, a stage and
 * its details. Delivery is best effort: a missing emitter or a failed send ends as a debug log
 * line and the caller learns nothing. Installing and reading the emitter share one mutex, so it
 * can be replaced while other threads emit.
 */
#include "imagegen/comfy/progress_events.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// Copied out under the lock and called without it, so an emit may take as
// long as the sink needs.
struct InstalledEmitter {
    std::mutex mutex;
    std::shared_ptr<const ProgressEmitter> emitter;
};

InstalledEmitter& installed() {
    static InstalledEmitter slot;
    return slot;
}

}  // namespace

void set_progress_emitter(ProgressEmitter emitter) {
    // An empty emitter becomes a null pointer, so passing one uninstalls the current emitter. An
    // emit that has already copied the old pointer still finishes on the old emitter.
    auto shared = emitter ? std::make_shared<const ProgressEmitter>(std::move(emitter)) : nullptr;
    const std::lock_guard lock(installed().mutex);
    installed().emitter = std::move(shared);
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
    std::shared_ptr<const ProgressEmitter> emitter;
    {
        const std::lock_guard lock(installed().mutex);
        emitter = installed().emitter;
    }
    const TextResult<void> sent = emitter
                                      ? (*emitter)(progress_record(target, stage, detail))
                                      : std::unexpected<std::string>("no event emitter installed");
    if (!sent) {
        log::write(log::Level::Debug, "comfy", "a progress event was not delivered",
                   {{"stage", stage}, {"error", sent.error()}});
    }
}

ProgressRelay progress_relay(ProgressTarget target) {
    // The relay owns its target and so can outlive the caller's. The emitter is looked up at each
    // call, not stored here.
    return [target = std::move(target)](std::string_view stage, const ProgressDetail& detail) {
        emit_progress(target, stage, detail);
    };
}

}  // namespace tolvane::imagegen::comfy
