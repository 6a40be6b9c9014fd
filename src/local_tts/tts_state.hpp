#pragma once
// The one application-wide state of the zarozav engine (managed state): its
// status, which the interface follows on "zarozav:status"; the engine slot,
// which every synthesis holds for its whole duration and which installing or
// removing an engine takes too; the stop flag of spoken messages; and the
// files lock, held by a download for its fetch and load and by a deletion for
// its removal, so the two never work on the model folder at once. Every part
// is its own shared handle, so a task can keep one part without the rest.
//
// Errors: none. Threads: any but the main thread for whatever waits on a
// lock. Lock order: the files lock, then the engine slot or the status; the
// slot and the status are never held together.

#include <atomic>
#include <memory>
#include <mutex>

#include "infra/status_cell.hpp"
#include "local_tts/records.hpp"

namespace tolvane::local_tts {

class ZarozavEngine;

using TtsStatusCell = StatusCell<TtsStatus>;

struct EngineSlot {
    std::mutex mutex;
    std::shared_ptr<ZarozavEngine> engine;
};

struct TtsState {
    explicit TtsState(TtsStatusCell::Emitter emit = {});

    std::shared_ptr<TtsStatusCell> status;
    std::shared_ptr<EngineSlot> engine = std::make_shared<EngineSlot>();
    std::shared_ptr<std::atomic<bool>> stop_flag = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::mutex> files = std::make_shared<std::mutex>();
};

// Under the slot's lock (so after a running synthesis), `engine` takes the
// place of whatever was there; the one it replaces is freed after the lock
// is released.
void install_engine(EngineSlot& slot, std::shared_ptr<ZarozavEngine> engine);

// Empties the slot the same way.
void drop_engine(EngineSlot& slot);

}  // namespace tolvane::local_tts
