#include "model_download/progress_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"
#include "model_download/download_log.hpp"

namespace tolvane::model_download {

namespace {

EmitterSlot<ModelDownloadProgress>& installed() {
    static EmitterSlot<ModelDownloadProgress> slot;
    return slot;
}

}  // namespace

void set_progress_event_emitter(ProgressEventEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_progress_event(const ModelDownloadProgress& progress) {
    const TextResult<void> sent = installed().emit(progress);
    // One event follows every piece; a lost one is replaced by the next.
    if (!sent) download_log(log::Level::Debug, "progress event dropped", {{"error", sent.error()}});
}

}  // namespace tolvane::model_download
