/*
 * Hands out a fixed number of permits, with numbered tickets that keep waiters in arrival order; a
 * permit holds its pool alive and returns itself when destroyed.
 */
#include "mcp_socket/permit_pool.hpp"

namespace tolvane::mcp_socket {

PermitPool::Permit::~Permit() {
    // A moved-from permit has a null pool, so one acquisition is released once.
    if (m_pool) m_pool->release();
}

std::shared_ptr<PermitPool> PermitPool::create(std::size_t permits) {
    return std::shared_ptr<PermitPool>(new PermitPool(permits));
}

std::optional<PermitPool::Permit> PermitPool::try_acquire() {
    std::lock_guard lock(m_mutex);
    // Unequal counters mean a ticket is still waiting, so a free permit belongs to it.
    if (m_free == 0 || m_serving != m_issued) return std::nullopt;
    --m_free;
    return Permit(shared_from_this());
}

PermitPool::Permit PermitPool::acquire() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_issued++;
    m_changed.wait(lock, [&] { return m_serving == ticket && m_free > 0; });
    ++m_serving;
    --m_free;
    // The next in line may find a permit too.
    m_changed.notify_all();
    return Permit(shared_from_this());
}

std::size_t PermitPool::in_use() const {
    std::lock_guard lock(m_mutex);
    return m_total - m_free;
}

void PermitPool::release() {
    {
        std::lock_guard lock(m_mutex);
        ++m_free;
    }
    // Wakes all, since only the waiter whose ticket is next can go on.
    m_changed.notify_all();
}

}  // namespace tolvane::mcp_socket
