#pragma once
// The one application-wide state of the embedding engine (managed state):
// its status, which the interface follows on "probe:status"; the model slot;
// the load lock, which serialises loads, the memory manager's unload and the
// shutdown release; and the indexing abort flag. Every part is its own shared
// handle, so a task can keep one part without the rest.
//
// Whoever embeds holds the model slot for the whole of its work (a whole
// indexing run, one search), so at most one embedding runs at a time and an
// unload waits for the work to end.
//
// Errors: none. Threads: any but the main thread for whatever waits on a
// lock; the load lock comes before the slot and the status, and the slot and
// the status are never held together.

#include <atomic>
#include <memory>
#include <mutex>

#include "embedding/embedder.hpp"
#include "embedding/records.hpp"
#include "infra/status_cell.hpp"

namespace tolvane::embedding {

using EmbeddingStatusCell = StatusCell<EmbeddingStatus>;

struct ModelSlot {
    std::mutex mutex;
    std::unique_ptr<Embedder> model;
};

struct EmbeddingState {
    explicit EmbeddingState(EmbeddingStatusCell::Emitter emit = {});

    std::shared_ptr<EmbeddingStatusCell> status;
    std::shared_ptr<ModelSlot> model = std::make_shared<ModelSlot>();
    std::shared_ptr<std::mutex> load_lock = std::make_shared<std::mutex>();
    // Raised by abort_indexing and at shutdown; an indexing run clears it when
    // it starts and stops at its next file or chunk once it is up.
    std::shared_ptr<std::atomic<bool>> indexing_abort = std::make_shared<std::atomic<bool>>(false);
    // The application's shutting-down flag (the set-up hook shares its own).
    std::shared_ptr<const std::atomic<bool>> shutting_down =
        std::make_shared<const std::atomic<bool>>(false);
};

// The model slot held for a feature's whole embedding work; `model` is null
// when the slot is empty.
struct HeldModel {
    std::unique_lock<std::mutex> lock;
    Embedder* model = nullptr;
};
HeldModel hold_model(ModelSlot& slot);

// The memory manager's unload of the service `embedding`: under the load
// lock, the model dropped and `Downloaded` stored without an event.
void unload_for_memory(EmbeddingState& state);

// At shutdown, once the flags are up: under the load lock (a load in flight
// ends first) the model dropped. The status is left as it is, so it may read
// ready with an empty slot; loading refuses by then, the shutting-down flag
// being up.
void release_for_shutdown(EmbeddingState& state);

}  // namespace tolvane::embedding
