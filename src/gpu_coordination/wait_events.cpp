#include "gpu_coordination/wait_events.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::gpu_coordination {

void NamedWaitEvents::announce(const GpuWaiting& waiting) {
    if (m_emit) (void)m_emit(WAITING_EVENT, json::to_text(waiting));
}

void NamedWaitEvents::resolve(const GpuWaitingResolved& resolved) {
    if (m_emit) (void)m_emit(WAITING_RESOLVED_EVENT, json::to_text(resolved));
}

}  // namespace tolvane::gpu_coordination
