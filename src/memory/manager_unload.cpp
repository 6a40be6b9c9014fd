// The memory manager's unloads: of one service through its action, under
// memory pressure, and on the user's request.

#include "infra/log.hpp"
#include "memory/manager.hpp"
#include "memory/manager_locked.hpp"
#include "memory/service_registry.hpp"

namespace tolvane::memory {
namespace {

constexpr std::string_view TARGET = "memory";
constexpr std::uint64_t PRESSURE_FLOOR_MB = 2048;

// Only the two remote services have an outcome to fetch; for a local one the nullopt makes
// take_eviction_outcome return nothing.
std::optional<gpu_coordination::RemoteService> remote_of(ServiceId service) {
    if (service == ServiceId::RemoteChat) return gpu_coordination::RemoteService::Chat;
    if (service == ServiceId::RemoteComfy) return gpu_coordination::RemoteService::Comfy;
    return std::nullopt;
}

}  // namespace

std::optional<gpu_coordination::EvictionOutcome> MemoryManager::take_eviction_outcome(
    ServiceId service) {
    auto remote = remote_of(service);
    if (!remote) return std::nullopt;
    return m_coordination->take_eviction_outcome(*remote);
}

// Works in three phases: mark the service Unloading and copy its action under the lock, run the
// action without the lock, then lock again to record the result. The copied shared_ptr keeps the
// action alive even if deregister_remote erases the entry while it runs.
gpu_coordination::EvictionOutcome MemoryManager::unload_service(ServiceId service) {
    ServiceLifecycle previous;
    UnloadAction action;
    {
        auto state = write();
        if (auto entry = state->service_table.find(service); entry != state->service_table.end()) {
            previous = entry->second.lifecycle;
            entry->second.lifecycle = status::Unloading{};
            action = entry->second.unload_action;
        }
    }
    log::write(log::Level::Info, TARGET, "unloading service", {{"service", display_name(service)}});
    // A stale outcome of an earlier, abandoned run must not pass for this one's.
    (void)take_eviction_outcome(service);
    if (action) (*action)();
    // Gives up this call's share of the action, which is the last one if the service was
    // deregistered or given a new action meanwhile.
    action.reset();
    // Nothing recorded counts as Released. That covers local services, services without an action,
    // and remote actions that reported nothing.
    const gpu_coordination::EvictionOutcome outcome =
        take_eviction_outcome(service).value_or(gpu_coordination::eviction::Released{});

    if (gpu_coordination::acted(outcome)) {
        {
            auto state = write();
            // The entry is looked up afresh because it may have been erased while the lock was
            // free; an iterator from the first phase could dangle.
            if (auto entry = state->service_table.find(service);
                entry != state->service_table.end()) {
                entry->second.lifecycle = status::Unloaded{};
            }
            Pool& pool = pool_of_service_mut(*state, service);
            // The slot is cleared only if it still names this service, so another resident is left
            // alone. This comes before the event, whose payload reads active_heavy.
            if (pool.active_heavy == service) pool.active_heavy.reset();
            emit_service_changed(*state, service, status::Unloaded{});
        }
        log::write(log::Level::Info, TARGET, "service unloaded",
                   {{"service", display_name(service)}});
        return outcome;
    }
    {
        auto state = write();
        if (auto entry = state->service_table.find(service); entry != state->service_table.end()) {
            // Puts back the lifecycle saved in the first phase. A Ready service whose action did
            // not act goes from Ready to Unloading and back to Ready, keeps its place as the
            // pool's active_heavy, and causes no event.
            entry->second.lifecycle = previous;
        }
    }
    log::write(
        log::Level::Info, TARGET, "unload did not act \u2014 leaving the service exactly as it was",
        {{"service", display_name(service)}, {"reason", gpu_coordination::reason_text(outcome)}});
    return outcome;
}

void MemoryManager::unload(ServiceId service) {
    (void)unload_service(service);
}

void MemoryManager::record_available_ram(std::uint64_t available_mb) {
    write()->available_ram_mb = available_mb;
}

// Decides under the read lock and unloads after releasing it, because unload_service takes the
// write lock and the two must not nest on one thread.
void MemoryManager::pressure_unload() {
    std::optional<ServiceId> idle_heavy;
    {
        auto state = read();
        // Compares the figure last stored by record_available_ram: at 2048 the call returns, at
        // 2047 it goes on.
        if (state->available_ram_mb >= PRESSURE_FLOOR_MB) return;
        const std::optional<ServiceId> resident = local_pool(*state).active_heavy;
        if (!resident) return;
        auto entry = state->service_table.find(*resident);
        // A service whose guard is held is active and stays.
        if (entry == state->service_table.end() ||
            !std::holds_alternative<status::Ready>(entry->second.lifecycle)) {
            return;
        }
        idle_heavy = resident;
    }
    log::write(log::Level::Warn, TARGET, "pressure unload \u2014 available RAM below threshold",
               {{"service", display_name(*idle_heavy)}});
    unload(*idle_heavy);
}

std::expected<void, AcquireHeavyError> MemoryManager::force_unload(ServiceId service) {
    if (!is_remote(service)) {
        // The outcome can be dropped because a local service has no recorded one and so ends as
        // Released.
        unload(service);
        return {};
    }
    // host_of_service and busy_kind each take and release the read lock themselves, so no lock is
    // held when unload_service needs the write lock.
    const gpu_coordination::InFlightCounts counts = busy_kind(host_of_service(service));
    if (auto busy = gpu_coordination::busy_of(counts)) {
        log::write(
            log::Level::Info, TARGET, "refusing force_unload \u2014 the pool has a job in flight",
            {{"service", display_name(service)},
             {"busy", *busy == gpu_coordination::BusyKind::Render ? "Render" : "ChatStream"}});
        return std::unexpected(acquire_heavy::GpuBusy{.service = service, .kind = *busy});
    }
    const gpu_coordination::EvictionOutcome outcome = unload_service(service);
    if (gpu_coordination::acted(outcome)) return {};
    return std::unexpected(acquire_heavy::UnloadFailed{
        .service = service, .error = gpu_coordination::reason_text(outcome)});
}

}  // namespace tolvane::memory
