#pragma once
// The coordinated eviction of ComfyUI's models: what the unload action of
// the remote ComfyUI service runs whenever the memory manager unloads that
// service, most often so that the chat model on the same card can load.
// It always checks the queue, caps the whole free at its budget and leaves
// its outcome under RemoteService::Comfy for the manager to take back. It
// never touches the change counter.
//
// Errors: none; the outcome says what happened. Logs under target "gpu":
// INFO when the free finished, WARN when the budget ran out.
// Threads: any; a run blocks its caller for at most the budget. The free
// itself runs on `executor`, so that a run past its budget can be abandoned
// where it stands: it stops at its next wait, and a request still out ends
// by its own limit. `clock` must outlive the free.

#include <chrono>
#include <string>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/comfy_free.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/eviction_outcome.hpp"
#include "infra/executor.hpp"

namespace tolvane::gpu_coordination {

struct ComfyEviction {
    // The instance's stored base address, captured when the action was registered.
    std::string base_url;
    std::chrono::milliseconds budget{std::chrono::seconds(30)};
    FreeTiming timing;
    imagegen::comfy::ServerTimeouts timeouts;
};

// What a finished free means for the memory manager.
EvictionOutcome eviction_outcome(const FreeResult& result);

// One run: the free under the budget, its outcome recorded in `state`.
void evict_comfy_models(GpuCoordinationState& state, const ComfyEviction& eviction,
                        const WaitableClock& clock, Executor& executor);

}  // namespace tolvane::gpu_coordination
