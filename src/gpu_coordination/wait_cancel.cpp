#include "gpu_coordination/wait_cancel.hpp"

#include <mutex>

namespace tolvane::gpu_coordination {

void WaitCancels::cancel_wait(std::string_view pool_host) {
    const std::unique_lock guard(m_mutex);
    auto found = m_counters.find(pool_host);
    if (found == m_counters.end()) found = m_counters.emplace(std::string(pool_host), 0).first;
    ++found->second;
}

std::uint64_t WaitCancels::cancel_generation(std::string_view pool_host) const {
    const std::shared_lock guard(m_mutex);
    const auto found = m_counters.find(pool_host);
    return found == m_counters.end() ? 0 : found->second;
}

}  // namespace tolvane::gpu_coordination
