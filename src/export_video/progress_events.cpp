/*
 * Packs a run's progress into an event and sends it through one process-wide emitter slot.
 */
#include "export_video/progress_events.hpp"

#include <algorithm>
#include <utility>

#include "infra/emitter_slot.hpp"

namespace tolvane::export_::video {
namespace {

// A function-local static is built on first use, under the language's own lock, so callers need no
// set-up order.
EmitterSlot<VideoExportProgress>& installed() {
    static EmitterSlot<VideoExportProgress> slot;
    return slot;
}

}  // namespace

void set_progress_emitter(ProgressEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_progress(const std::optional<std::string>& run_id, std::string_view stage,
                   std::optional<std::string_view> message, double percent) {
    VideoExportProgress progress{
        .stage = std::string(stage),
        .percent = percent,
        .message = message ? std::optional<std::string>(*message) : std::nullopt,
        .run_id = run_id};
    (void)installed().emit(progress);
}

// 30 of 120 seconds gives 25, and 120 of 120 gives 99; a negative encoded time gives 0.
double encoding_percent(double encoded_secs, double total_secs) {
    return std::clamp(encoded_secs / total_secs * 100.0, 0.0, 99.0);
}

}  // namespace tolvane::export_::video
