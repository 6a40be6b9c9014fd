// The memory manager's host pools: the decision slot, the jobs in flight,
// the eviction and chat-wake stamps, the keep-warm window, and the remote
// pool list with this application's own state folded in.

#include "memory/manager.hpp"
#include "memory/manager_locked.hpp"

namespace tolvane::memory {

namespace gc = gpu_coordination;

std::expected<gc::SlotPermit, AcquireHeavyError> MemoryManager::acquire_decision_slot(
    const gc::PoolKey& key) {
    std::shared_ptr<gc::DecisionSlot> slot;
    {
        auto state = write();
        // Copying the shared_ptr lets the lock go before the wait, which can last as long as
        // another holder keeps the permit, and keeps the slot alive if deregister_remote erases
        // the pool meanwhile. The write lock is needed because pool_entry may create the pool.
        slot = pool_entry(*state, key).decision_slot;
    }
    auto permit = slot->acquire();
    if (!permit) return std::unexpected(acquire_heavy::SemaphoreClosed{});
    return std::move(*permit);
}

std::expected<std::optional<gc::SlotPermit>, AcquireHeavyError>
MemoryManager::acquire_decision_slot_until(const gc::PoolKey& key, Clock::Instant deadline) {
    std::shared_ptr<gc::DecisionSlot> slot;
    {
        auto state = write();
        slot = pool_entry(*state, key).decision_slot;
    }
    // Two results stay apart here: a closed slot makes permit false and becomes SemaphoreClosed,
    // while a passed deadline is a success that holds nullopt and leaves through the last line.
    auto permit = slot->acquire_until(deadline, *m_clock);
    if (!permit) return std::unexpected(acquire_heavy::SemaphoreClosed{});
    return std::move(*permit);
}

gc::BusyGuard MemoryManager::mark_busy(const gc::PoolKey& key, gc::BusyKind kind) {
    auto state = write();
    // The guard is built while the write lock is held, so deregister_remote cannot erase the pool
    // between the lookup and the guard.
    return gc::BusyGuard(pool_entry(*state, key).in_flight, kind);
}

gc::InFlightCounts MemoryManager::busy_kind(const gc::PoolKey& key) {
    auto state = read();
    const Pool* pool = find_pool(*state, key);
    return pool == nullptr ? gc::InFlightCounts{} : pool->in_flight->read();
}

void MemoryManager::stamp_eviction(const gc::PoolKey& key, gc::BusyKind side) {
    {
        auto state = write();
        // The inner block ends the lock before note_change, so the stamp is readable and the lock
        // is free when the coordination state is told.
        pool_entry(*state, key).stamp_eviction(side, m_clock->monotonic_now());
    }
    m_coordination->note_change();
}

void MemoryManager::stamp_chat_wake(const gc::PoolKey& key) {
    {
        auto state = write();
        // The clock is read under the lock, so of two concurrent calls the later instant is the
        // one that stays.
        pool_entry(*state, key).chat_wake_at = m_clock->monotonic_now();
    }
    m_coordination->note_change();
}

std::optional<std::chrono::nanoseconds> MemoryManager::keep_warm_remaining(const gc::PoolKey& key,
                                                                           gc::BusyKind asking) {
    auto state = read();
    const Pool* pool = find_pool(*state, key);
    if (pool == nullptr) return std::nullopt;
    return pool->keep_warm_remaining(asking, m_clock->monotonic_now());
}

gc::PoolStamps MemoryManager::pool_stamps(const gc::PoolKey& key) {
    auto state = read();
    const Pool* pool = find_pool(*state, key);
    if (pool == nullptr) return {};
    return {.render_evicted_at = pool->render_evicted_at, .chat_wake_at = pool->chat_wake_at};
}

std::vector<gc::RemotePoolInfo> MemoryManager::remote_pools() {
    auto state = read();
    return remote_pools_of(*state);
}

std::vector<gc::RemotePoolInfo> MemoryManager::remote_pools_of(const State& state) const {
    // One instant serves both the published list and the keep-warm seconds, so the figures in one
    // result agree.
    const Clock::Instant now = m_clock->monotonic_now();
    std::vector<gc::RemotePoolInfo> pools = m_coordination->published_pools().read(now);
    for (gc::RemotePoolInfo& info : pools) {
        const Pool* pool = find_pool(state, info.host_key);
        // A published host without a pool here keeps the busy and keep-warm values it was
        // published with.
        if (pool == nullptr) continue;
        info.busy = gc::busy_of(pool->in_flight->read());
        info.keep_warm_secs = gc::keep_warm_secs(pool->keep_warm, now);
    }
    return pools;
}

}  // namespace tolvane::memory
