/*
 * Hands each service's latest outcome from the unload action to whoever takes it, at most once,
 * under the outcomes mutex.
 */
#include "gpu_coordination/coordination_state.hpp"

namespace tolvane::gpu_coordination {

void GpuCoordinationState::record_eviction_outcome(RemoteService service, EvictionOutcome outcome) {
    const std::lock_guard guard(m_outcomes_mutex);
    // An outcome nobody has taken yet is overwritten, not queued.
    m_outcomes.insert_or_assign(service, std::move(outcome));
}

std::optional<EvictionOutcome> GpuCoordinationState::take_eviction_outcome(RemoteService service) {
    const std::lock_guard guard(m_outcomes_mutex);
    auto found = m_outcomes.find(service);
    if (found == m_outcomes.end()) return std::nullopt;
    // Moved out first, because the erase destroys the entry.
    EvictionOutcome outcome = std::move(found->second);
    m_outcomes.erase(found);
    return outcome;
}

}  // namespace tolvane::gpu_coordination
