#pragma once
// An indexing run's progress on the event channel, "indexing:progress". The
// events rank above this module, so the set-up hook installs the emitter that
// reaches them; until then, and whenever it fails, an event is dropped and
// the run goes on.
//
// Threads: any; installing and emitting may race safely.

#include <functional>

#include "infra/result.hpp"
#include "knowledge/records.hpp"

namespace tolvane::knowledge {

using ProgressEmitter = std::function<TextResult<void>(const IndexingProgress& progress)>;

// Replaces the emitter; an empty one drops events again.
void set_indexing_progress_emitter(ProgressEmitter emitter);

void emit_indexing_progress(const IndexingProgress& progress);

}  // namespace tolvane::knowledge
