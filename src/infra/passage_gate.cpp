/*
 * Numbers passages in the order they open and keeps the open ones in a sorted set, so the smallest
 * member tells whether an earlier passage is still open. Opening, closing and waiting share one
 * mutex, and each close wakes the waiters to look again.
 */
#include "infra/passage_gate.hpp"

#include <utility>

namespace tolvane {

PassageGate::Passage::Passage(Passage&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr)), m_id(other.m_id) {}

PassageGate::Passage& PassageGate::Passage::operator=(Passage&& other) noexcept {
    if (this != &other) {
        end();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

void PassageGate::Passage::end() {
    // Emptying m_gate first makes a second end(), or the destructor after it, do nothing.
    if (PassageGate* gate = std::exchange(m_gate, nullptr)) gate->close(m_id);
}

PassageGate::Passage PassageGate::open() {
    const std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_next_id++;
    m_open.insert(id);
    return Passage(*this, id);
}

void PassageGate::wait_for_earlier() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t opened_before = m_next_id;
    // With 3 and 5 open and m_next_id at 6, this waits for both; a 6 opened meanwhile does not
    // prolong it.
    m_closed.wait(lock, [&] { return m_open.empty() || *m_open.begin() >= opened_before; });
}

void PassageGate::close(std::uint64_t id) {
    {
        const std::lock_guard lock(m_mutex);
        m_open.erase(id);
    }
    m_closed.notify_all();
}

}  // namespace tolvane
