/*
 * Serves waiters in ticket order: each acquisition queues a ticket and sleeps until the slot is
 * free and its ticket is at the front. The permit it returns shares ownership of the slot and
 * calls release when destroyed or overwritten, which wakes the queue again. Closing sets a flag
 * that each waiter checks on waking.
 */
#include "gpu_coordination/decision_slot.hpp"

namespace tolvane::gpu_coordination {

SlotPermit& SlotPermit::operator=(SlotPermit&& other) noexcept {
    if (this != &other) {
        // Without this, the overwritten permit's slot would stay held for good.
        give_back();
        m_slot = std::move(other.m_slot);
    }
    return *this;
}

SlotPermit::~SlotPermit() {
    give_back();
}

void SlotPermit::give_back() {
    // Moving the pointer out empties the member, so a second call, or one on a moved-from permit,
    // releases nothing.
    if (auto slot = std::move(m_slot)) slot->release();
}

std::shared_ptr<DecisionSlot> DecisionSlot::create() {
    // The constructor is private, so make_shared can't be used; shared ownership is needed for
    // shared_from_this in the acquisitions.
    return std::shared_ptr<DecisionSlot>(new DecisionSlot());
}

std::expected<SlotPermit, SlotClosed> DecisionSlot::acquire() {
    std::unique_lock lock(m_mutex);
    if (m_closed) return std::unexpected(SlotClosed{});
    const std::uint64_t ticket = m_next_ticket++;
    m_queue.push_back(ticket);
    // With tickets 4 and 5 queued, a release wakes both, but only 4 passes; 5 sleeps until 4 has
    // left the queue and its permit is back.
    m_changed.wait(lock, [&] { return m_closed || (!m_held && m_queue.front() == ticket); });
    m_queue.remove(ticket);
    if (m_closed) return std::unexpected(SlotClosed{});
    m_held = true;
    return SlotPermit(shared_from_this());
}

std::expected<std::optional<SlotPermit>, SlotClosed> DecisionSlot::acquire_until(
    Clock::Instant deadline, const WaitableClock& clock) {
    std::unique_lock lock(m_mutex);
    if (m_closed) return std::unexpected(SlotClosed{});
    const std::uint64_t ticket = m_next_ticket++;
    m_queue.push_back(ticket);
    const bool turn = clock.wait_until(lock, m_changed, deadline, [&] {
        return m_closed || (!m_held && m_queue.front() == ticket);
    });
    // Leaves the queue on every outcome, since a ticket left at the front would block all those
    // behind it.
    m_queue.remove(ticket);
    if (m_closed) return std::unexpected(SlotClosed{});
    if (!turn) {
        // The waiter behind may be first now.
        m_changed.notify_all();
        return std::optional<SlotPermit>();
    }
    m_held = true;
    return std::optional<SlotPermit>(SlotPermit(shared_from_this()));
}

void DecisionSlot::close() {
    {
        const std::lock_guard guard(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

void DecisionSlot::release() {
    {
        const std::lock_guard guard(m_mutex);
        m_held = false;
    }
    // Wakes all, as notify_one might pick a waiter that isn't at the front, which would sleep
    // again while the front one is never told.
    m_changed.notify_all();
}

}  // namespace tolvane::gpu_coordination
