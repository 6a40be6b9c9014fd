#include "gpu_coordination/wait_events.hpp"

namespace tolvane::gpu_coordination {

void TypedWaitEvents::announce(const GpuWaiting& waiting) {
    if (m_waiting) (void)m_waiting(waiting);
}

void TypedWaitEvents::resolve(const GpuWaitingResolved& resolved) {
    if (m_resolved) (void)m_resolved(resolved);
}

}  // namespace tolvane::gpu_coordination
