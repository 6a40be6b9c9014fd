/*
 * Adapts the memory manager to the interface through which GPU coordination reaches host pools.
 * The adapter keeps no state besides a shared pointer to the manager, so what one caller stamps or
 * marks is visible to all who use the same manager. Its own work is small: it maps remote services
 * to service ids, reduces slot errors to SlotClosed, and tells an unload that acted from one that
 * had nothing to run.
 */
#include "memory/coordination_pools.hpp"

#include <utility>

namespace tolvane::memory {
namespace {

namespace gc = gpu_coordination;

ServiceId service_of(gc::RemoteService service) {
    // Two-way choice: a service other than Chat maps to RemoteComfy, so a further RemoteService
    // would land there silently.
    return service == gc::RemoteService::Chat ? ServiceId::RemoteChat : ServiceId::RemoteComfy;
}

class ManagerPools final : public gc::PoolAccess {
public:
    explicit ManagerPools(std::shared_ptr<MemoryManager> manager) : m_manager(std::move(manager)) {}

    std::shared_ptr<gc::GpuCoordinationState> coordination() override {
        return m_manager->coordination();
    }
    const WaitableClock& clock() const override { return m_manager->clock(); }

    std::expected<gc::SlotPermit, gc::SlotClosed> acquire_decision_slot(
        const gc::PoolKey& key) override {
        auto permit = m_manager->acquire_decision_slot(key);
        // The manager's own error is dropped, since SlotClosed is the only failure this interface
        // can express.
        if (!permit) return std::unexpected(gc::SlotClosed{});
        return std::move(*permit);
    }
    std::expected<std::optional<gc::SlotPermit>, gc::SlotClosed> acquire_decision_slot_until(
        const gc::PoolKey& key, Clock::Instant deadline) override {
        auto permit = m_manager->acquire_decision_slot_until(key, deadline);
        // Two layers: the outer result says whether the slot is closed, the inner optional whether
        // a permit was obtained. An empty optional passes through as a success, so callers must
        // check both.
        if (!permit) return std::unexpected(gc::SlotClosed{});
        return std::move(*permit);
    }
    gc::BusyGuard mark_busy(const gc::PoolKey& key, gc::BusyKind kind) override {
        return m_manager->mark_busy(key, kind);
    }
    gc::InFlightCounts busy_kind(const gc::PoolKey& key) override {
        return m_manager->busy_kind(key);
    }
    void stamp_eviction(const gc::PoolKey& key, gc::BusyKind side) override {
        m_manager->stamp_eviction(key, side);
    }
    void stamp_chat_wake(const gc::PoolKey& key) override { m_manager->stamp_chat_wake(key); }
    std::optional<std::chrono::nanoseconds> keep_warm_remaining(const gc::PoolKey& key,
                                                                gc::BusyKind asking) override {
        return m_manager->keep_warm_remaining(key, asking);
    }
    gc::PoolStamps stamps(const gc::PoolKey& key) override { return m_manager->pool_stamps(key); }
    std::vector<gc::RemotePoolInfo> remote_pools() override { return m_manager->remote_pools(); }

    gc::PoolKey host_of(gc::RemoteService service) override {
        return m_manager->host_of_service(service_of(service));
    }
    // The manager counts a service without an action as unloaded by
    // bookkeeping; an eviction must not take that for having acted.
    std::optional<gc::EvictionOutcome> unload(gc::RemoteService service) override {
        // Nullopt means that no unload was attempted; an outcome means that the manager's unload
        // was called. The question must come first, because the outcome alone would not show the
        // difference.
        if (!m_manager->has_unload_action(service_of(service))) return std::nullopt;
        return m_manager->unload_service(service_of(service));
    }

private:
    // Shared ownership: the manager lives at least as long as the adapter.
    std::shared_ptr<MemoryManager> m_manager;
};

}  // namespace

std::shared_ptr<gc::PoolAccess> coordination_pools(std::shared_ptr<MemoryManager> manager) {
    return std::make_shared<ManagerPools>(std::move(manager));
}

}  // namespace tolvane::memory
