/*
 * Guards the embedding model's slot and empties it on request. Both release paths take the load
 * lock first and then, inside drop_model, the slot's lock, which waits for any HeldModel to go.
 * Only the unload for memory changes the status.
 */
#include "embedding/embedding_state.hpp"

#include <utility>

namespace tolvane::embedding {
namespace {

void drop_model(ModelSlot& slot) {
    std::unique_ptr<Embedder> dropped;
    {
        const std::lock_guard lock(slot.mutex);
        dropped = std::exchange(slot.model, nullptr);
    }
    // Freed outside the slot's lock: a model can take a while to free.
}

}  // namespace

EmbeddingState::EmbeddingState(EmbeddingStatusCell::Emitter emit)
    : status(std::make_shared<EmbeddingStatusCell>(EmbeddingStatus{status::Idle{}},
                                                   std::move(emit))) {}

HeldModel hold_model(ModelSlot& slot) {
    std::unique_lock lock(slot.mutex);
    Embedder* model = slot.model.get();
    // The pointer is good only while the returned lock is held, since drop_model needs the same
    // mutex.
    return {std::move(lock), model};
}

void unload_for_memory(EmbeddingState& state) {
    const std::lock_guard load(*state.load_lock);
    drop_model(*state.model);
    state.status->set(status::Downloaded{}, Announce::No);
}

void release_for_shutdown(EmbeddingState& state) {
    const std::lock_guard load(*state.load_lock);
    drop_model(*state.model);
}

}  // namespace tolvane::embedding
