#pragma once
// What admission needs of the memory manager's host pools, which rank above
// this module: the decision slot, the in-flight counts, the stamps and the
// keep-warm window, the published pools with this application's own state
// folded in, and the unloads of the remote services. The memory module
// implements it over its manager; admission holds it by reference count.
//
// Locks: every call takes the manager's lock for one step only and returns
// with no lock held; none may be called while a pool's inner lock is held.
// Errors: the slots answer SlotClosed when closed; nothing else fails.
// Threads: any.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/decision_slot.hpp"
#include "gpu_coordination/eviction_outcome.hpp"
#include "gpu_coordination/host_pool.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

// The two instants of a pool that only this application knows.
struct PoolStamps {
    std::optional<Clock::Instant> render_evicted_at;
    std::optional<Clock::Instant> chat_wake_at;
};

class PoolAccess {
public:
    virtual ~PoolAccess() = default;

    virtual std::shared_ptr<GpuCoordinationState> coordination() = 0;
    // The clock of every timer of coordination.
    virtual const WaitableClock& clock() const = 0;

    // The pool is created when it does not exist yet.
    virtual std::expected<SlotPermit, SlotClosed> acquire_decision_slot(const PoolKey& key) = 0;
    // nullopt when `deadline` passed first.
    virtual std::expected<std::optional<SlotPermit>, SlotClosed> acquire_decision_slot_until(
        const PoolKey& key, Clock::Instant deadline) = 0;
    virtual BusyGuard mark_busy(const PoolKey& key, BusyKind kind) = 0;
    // (0, 0) for a host without a pool.
    virtual InFlightCounts busy_kind(const PoolKey& key) = 0;
    // Both stamp "now" and note a change for the pollers.
    virtual void stamp_eviction(const PoolKey& key, BusyKind side) = 0;
    virtual void stamp_chat_wake(const PoolKey& key) = 0;
    virtual std::optional<std::chrono::nanoseconds> keep_warm_remaining(const PoolKey& key,
                                                                        BusyKind asking) = 0;
    // Nothing for a host without a pool; creates none.
    virtual PoolStamps stamps(const PoolKey& key) = 0;
    virtual std::vector<RemotePoolInfo> remote_pools() = 0;

    // The host the service is registered for; none when it is not registered.
    virtual PoolKey host_of(RemoteService service) = 0;
    // Runs the service's unload action through the manager and answers its
    // outcome; none when no action is registered for it.
    virtual std::optional<EvictionOutcome> unload(RemoteService service) = 0;
};

}  // namespace tolvane::gpu_coordination
