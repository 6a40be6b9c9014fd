#include "infra/keyed_queues.hpp"

namespace tolvane {

// The next work starts outside the lock: a work its executor drops passes
// its turn on at once, which takes the lock again.
KeyedQueues::Turn::~Turn() {
    const auto lanes = m_lanes.lock();
    if (!lanes) return;
    std::function<void()> next;
    {
        std::lock_guard lock(lanes->mutex);
        const auto found = lanes->waiting.find(m_key);
        if (found == lanes->waiting.end()) return;
        if (found->second.empty()) {
            lanes->waiting.erase(found);
            return;
        }
        next = std::move(found->second.front());
        found->second.pop_front();
    }
    next();
}

void KeyedQueues::enqueue(std::string key, std::function<void()> start) {
    {
        std::lock_guard lock(m_lanes->mutex);
        const auto [found, idle] = m_lanes->waiting.try_emplace(std::move(key));
        if (!idle) {
            found->second.push_back(std::move(start));
            return;
        }
    }
    start();
}

std::size_t KeyedQueues::pending(std::string_view key) const {
    std::lock_guard lock(m_lanes->mutex);
    const auto found = m_lanes->waiting.find(key);
    return found == m_lanes->waiting.end() ? 0 : found->second.size() + 1;
}

}  // namespace tolvane
