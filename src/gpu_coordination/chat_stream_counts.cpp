#include "gpu_coordination/chat_stream_counts.hpp"

#include <limits>
#include <mutex>

#include "gpu_coordination/lock_order.hpp"

namespace tolvane::gpu_coordination {

void ChatStreamCounts::begin(std::string_view provider_id) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    auto found = m_counts.find(provider_id);
    if (found == m_counts.end()) {
        m_counts.emplace(std::string(provider_id), 1);
    } else if (found->second < std::numeric_limits<std::uint32_t>::max()) {
        ++found->second;
    }
}

void ChatStreamCounts::end(std::string_view provider_id) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    auto found = m_counts.find(provider_id);
    if (found == m_counts.end()) return;
    if (--found->second == 0) m_counts.erase(found);
}

std::uint32_t ChatStreamCounts::active(std::string_view provider_id) const {
    const lock_order::InnerLockHeld inner;
    const std::shared_lock guard(m_mutex);
    const auto found = m_counts.find(provider_id);
    return found == m_counts.end() ? 0 : found->second;
}

}  // namespace tolvane::gpu_coordination
