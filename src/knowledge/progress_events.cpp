#include "knowledge/progress_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"

namespace tolvane::knowledge {
namespace {

EmitterSlot<IndexingProgress>& installed() {
    static EmitterSlot<IndexingProgress> slot;
    return slot;
}

}  // namespace

void set_indexing_progress_emitter(ProgressEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_indexing_progress(const IndexingProgress& progress) {
    // A lost event only leaves the progress view behind; the run's answer is whole.
    (void)installed().emit(progress);
}

}  // namespace tolvane::knowledge
