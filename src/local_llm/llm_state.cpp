/*
 * Reports on and empties the pipeline slots, using the stop flag to shorten the wait for a slot's
 * mutex.
 */
#include "local_llm/llm_state.hpp"

namespace tolvane::local_llm {

LlmState::LlmState(StatusEmitter emit)
    : status(std::make_shared<StatusCell>(LlmStatus{status::Idle{}}, std::move(emit))) {}

LlmInfo llm_info(LlmState& state) {
    const std::lock_guard lock(state.main_slot->mutex);
    if (!state.main_slot->pipeline) return {"none", "not loaded"};
    return {"CUDA", state.main_slot->pipeline->model_name};
}

void unload_pipelines(LlmState& state) {
    state.generation_stop->store(true, std::memory_order_release);
    for (const auto& slot : {state.main_slot, state.rag_slot}) {
        std::optional<LlmPipeline> dropped;
        {
            const std::lock_guard lock(slot->mutex);
            // exchange leaves the slot's optional empty; a plain move would leave it holding a
            // moved-from pipeline, which llm_info would still report as loaded.
            dropped = std::exchange(slot->pipeline, std::nullopt);
        }
        // Freed outside the slot's lock: a model can take a while to free.
    }
    // Lowered only after both slots are empty; left raised, it would stop the next generation too.
    state.generation_stop->store(false, std::memory_order_release);
}

void unload_for_memory(LlmState& state) {
    const std::lock_guard load(*state.load_lock);
    unload_pipelines(state);
    state.status->set(status::Downloaded{}, Announce::No);
}

}  // namespace tolvane::local_llm
