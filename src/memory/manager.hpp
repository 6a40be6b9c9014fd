#pragma once
// The memory manager: the one shared object of the memory budget and GPU
// coordination. It knows the machine's RAM and tier, the lifecycle and unload
// action of every service, the host pools (one per GPU host, the local pool
// for the in-process engines) and which host each remote service lives on,
// and it holds the coordination state that the pollers and unload actions
// share. The set-up hook builds it once and shares it by reference count.
//
// Locks: the manager's lock is a reader-writer lock that serves waiters in
// arrival order; it is the outer lock. Inside it a call may take a pool's
// in-flight counters or the published pools, never the other way round
// (checked in development builds, see gpu_coordination/lock_order.hpp). No
// call holds it while an unload action runs or while it waits for a slot.
//
// Errors: only the slots (acquire_heavy, acquire_decision_slot) and
// force_unload fail, with an AcquireHeavyError; everything else cannot fail.
// A broken invariant (the local pool missing) stops the program.
// Threads: any, but not from inside an unload action of this manager's own
// service while it holds a lock of its own.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/decision_slot.hpp"
#include "gpu_coordination/host_pool.hpp"
#include "gpu_coordination/pool_access.hpp"
#include "infra/executor.hpp"
#include "infra/fifo_shared_mutex.hpp"
#include "infra/waitable_clock.hpp"
#include "memory/acquire_heavy_error.hpp"
#include "memory/records.hpp"
#include "memory/shell_events.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::memory {

// Unloads its service when called: the call returns once the service's memory
// is given back. It may be called any number of times, from any thread. A
// remote action reports what it did with record_eviction_outcome on the
// coordination state before it returns; one that records nothing counts as
// having acted.
using UnloadAction = std::shared_ptr<const std::function<void()>>;

class HeavyServiceGuard;

struct MemoryManagerOptions {
    SystemMemoryReader memory = read_system_memory;
    const WaitableClock* clock = &system_waitable_clock();
    // Runs the release step of a dropped heavy-service guard.
    Executor* release_executor = nullptr;  // nullptr: a thread of its own
};

class MemoryManager : public std::enable_shared_from_this<MemoryManager> {
public:
    // Reads the total and available RAM once and logs "memory manager initialized".
    static std::shared_ptr<MemoryManager> create(MemoryManagerOptions options = {});

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    const std::shared_ptr<gpu_coordination::GpuCoordinationState>& coordination() const {
        return m_coordination;
    }
    const WaitableClock& clock() const { return *m_clock; }

    // Set-up: the shell handle for events, replacing any earlier one.
    void set_app_handle(ShellHandle handle);
    // Set-up: the action of an existing entry (a local service); a service
    // without an entry keeps none and the action is dropped.
    void register_unload(ServiceId service, UnloadAction action);

    // The poller's: a remote service's action and the host its pool lives on.
    void register_remote_unload(ServiceId service, gpu_coordination::PoolKey host,
                                UnloadAction action);
    // Forgets a remote service and, when nothing else uses it, its host's
    // pool; the local pool is never removed. Nothing for a local service.
    void deregister_remote(ServiceId service);
    // The host key a service is registered for; none for a local service.
    gpu_coordination::PoolKey host_of_service(ServiceId service);
    // Whether an unload action is registered for the service.
    bool has_unload_action(ServiceId service);

    // Runs the service's unload action and says what it did; a service
    // without an action is unloaded by bookkeeping and counts as Released.
    // Anything but Released leaves the service's lifecycle as it was.
    gpu_coordination::EvictionOutcome unload_service(ServiceId service);
    // The same, the outcome dropped.
    void unload(ServiceId service);

    MemorySnapshot snapshot();
    RamTier ram_tier();

    // The heavy-service slot: refuses a service the tier does not allow,
    // waits without limit for the pool's slot, unloads the other heavy service
    // resident in the pool, marks the service active.
    std::expected<HeavyServiceGuard, AcquireHeavyError> acquire_heavy(ServiceId service);

    // The monitor's: stores the latest available-RAM figure.
    void record_available_ram(std::uint64_t available_mb);
    // Below 2048 MiB available, unloads the local pool's resident heavy
    // service when it is idle (ready); at most one per call.
    void pressure_unload();
    // memory_unload_service: a local service is always unloaded; a remote one
    // is refused (GpuBusy) while a job of this application is in flight on
    // its host, and fails (UnloadFailed) when its action did not act.
    std::expected<void, AcquireHeavyError> force_unload(ServiceId service);

    // Host pools. The key nullopt is the local pool.
    std::expected<gpu_coordination::SlotPermit, AcquireHeavyError> acquire_decision_slot(
        const gpu_coordination::PoolKey& key);
    // The same, waiting until `deadline` on the manager's clock at most; nullopt when it passed.
    std::expected<std::optional<gpu_coordination::SlotPermit>, AcquireHeavyError>
    acquire_decision_slot_until(const gpu_coordination::PoolKey& key, Clock::Instant deadline);
    gpu_coordination::BusyGuard mark_busy(const gpu_coordination::PoolKey& key,
                                          gpu_coordination::BusyKind kind);
    // (0, 0) for a host without a pool; creates none.
    gpu_coordination::InFlightCounts busy_kind(const gpu_coordination::PoolKey& key);
    void stamp_eviction(const gpu_coordination::PoolKey& key, gpu_coordination::BusyKind side);
    void stamp_chat_wake(const gpu_coordination::PoolKey& key);
    std::optional<std::chrono::nanoseconds> keep_warm_remaining(
        const gpu_coordination::PoolKey& key, gpu_coordination::BusyKind asking);
    // The pool's eviction and chat-wake instants; nothing for a host without a pool (creates none).
    gpu_coordination::PoolStamps pool_stamps(const gpu_coordination::PoolKey& key);
    // Every published pool, by host key in byte order, with this
    // application's busy state and keep-warm window folded in.
    std::vector<gpu_coordination::RemotePoolInfo> remote_pools();

private:
    friend class HeavyServiceGuard;

    struct ServiceEntry {
        ServiceLifecycle lifecycle;
        UnloadAction unload_action;
    };
    struct Pool : gpu_coordination::HostPool {
        std::optional<ServiceId> active_heavy;
    };
    struct State {
        ShellHandle app_handle;
        std::map<ServiceId, ServiceEntry> service_table;
        std::map<gpu_coordination::PoolKey, Pool> pools;
        std::map<ServiceId, gpu_coordination::PoolKey> service_hosts;
        std::uint64_t total_ram_gb = 0;
        std::uint64_t available_ram_mb = 0;
        RamTier tier = RamTier::Constrained;
    };
    template <class Lock, class S>
    class Locked;
    using ReadLocked = Locked<std::shared_lock<FifoSharedMutex>, const State>;
    using WriteLocked = Locked<std::unique_lock<FifoSharedMutex>, State>;

    explicit MemoryManager(MemoryManagerOptions options);

    ReadLocked read();
    WriteLocked write();

    static Pool& pool_entry(State& state, const gpu_coordination::PoolKey& key);
    static const Pool* find_pool(const State& state, const gpu_coordination::PoolKey& key);
    static const Pool& local_pool(const State& state);
    static const Pool& pool_of_service(const State& state, ServiceId service);
    static Pool& pool_of_service_mut(State& state, ServiceId service);
    static void emit_service_changed(const State& state, ServiceId service,
                                     const ServiceLifecycle& lifecycle);
    std::vector<gpu_coordination::RemotePoolInfo> remote_pools_of(const State& state) const;
    std::optional<gpu_coordination::EvictionOutcome> take_eviction_outcome(ServiceId service);
    void release_heavy(ServiceId service);

    std::shared_ptr<gpu_coordination::GpuCoordinationState> m_coordination;
    SystemMemoryReader m_memory;
    const WaitableClock* m_clock;
    Executor* m_release_executor;
    FifoSharedMutex m_mutex;
    State m_state;
};

// A held heavy-service slot: the pool's one permit, kept for as long as the
// caller uses the model. Dropping it gives the permit back at once and marks
// the service ready in a background step, unless something newer happened
// to it meanwhile. Move-only.
class HeavyServiceGuard {
public:
    HeavyServiceGuard(HeavyServiceGuard&&) noexcept = default;
    HeavyServiceGuard& operator=(HeavyServiceGuard&& other) noexcept;
    HeavyServiceGuard(const HeavyServiceGuard&) = delete;
    HeavyServiceGuard& operator=(const HeavyServiceGuard&) = delete;
    ~HeavyServiceGuard();

    ServiceId service() const { return m_service; }

private:
    friend class MemoryManager;
    HeavyServiceGuard(gpu_coordination::SlotPermit permit, std::shared_ptr<MemoryManager> manager,
                      ServiceId service);
    void release();

    std::optional<gpu_coordination::SlotPermit> m_permit;
    std::shared_ptr<MemoryManager> m_manager;
    ServiceId m_service;
};

}  // namespace tolvane::memory
