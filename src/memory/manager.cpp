/*
 * Keeps one State behind a reader-writer lock and serves registrations and queries against it.
 * Callers go through read() or write(), whose result holds the lock until it is destroyed, so a
 * temporary such as write()->app_handle locks for that one statement. A service leads to its pool
 * in two steps, service to host key and host key to pool, with the local pool under the key
 * nullopt as the fallback. The static helpers take a State and do not lock, so their caller must
 * already hold the lock.
 */
#include "memory/manager.hpp"

#include <cstdio>
#include <cstdlib>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/own_thread_executor.hpp"
#include "memory/budget.hpp"
#include "memory/manager_locked.hpp"
#include "memory/service_registry.hpp"

namespace tolvane::memory {
namespace {

constexpr std::string_view TARGET = "memory";

[[noreturn]] void local_pool_missing() {
    std::fputs("the local pool always exists\n", stderr);
    std::fflush(stderr);
    std::abort();
}

std::string pool_name(const gpu_coordination::PoolKey& key) {
    return key.value_or("local");
}

}  // namespace

// The constructor is private, which rules out std::make_shared, so the object is allocated here
// and handed to a shared_ptr at once; shared_from_this needs an object owned that way.
std::shared_ptr<MemoryManager> MemoryManager::create(MemoryManagerOptions options) {
    return std::shared_ptr<MemoryManager>(new MemoryManager(std::move(options)));
}

MemoryManager::MemoryManager(MemoryManagerOptions options)
    : m_coordination(std::make_shared<gpu_coordination::GpuCoordinationState>()),
      m_memory(std::move(options.memory)),
      m_clock(options.clock),
      m_release_executor(options.release_executor != nullptr ? options.release_executor
                                                             : &own_thread_executor()) {
    // The state is filled without the lock, since no other thread can reach the object before
    // create returns it.
    m_state.total_ram_gb = read_total_ram_gb(m_memory);
    m_state.tier = ram_tier_from_total_ram_gb(m_state.total_ram_gb);
    log::write(log::Level::Info, TARGET, "memory manager initialized",
               {{"tier", display_name(m_state.tier)}, {"total_ram_gb", m_state.total_ram_gb}});
    m_state.available_ram_mb = whole_mib(m_memory().available_bytes);
    // These entries have no unload action yet and start as Unloaded, the first alternative of the
    // lifecycle variant. register_unload relies on finding them.
    for (ServiceId service : ALL_SERVICES) m_state.service_table.emplace(service, ServiceEntry{});
    m_state.pools.emplace(std::nullopt, Pool{});
}

MemoryManager::ReadLocked MemoryManager::read() {
    return ReadLocked(m_mutex, m_state);
}

MemoryManager::WriteLocked MemoryManager::write() {
    return WriteLocked(m_mutex, m_state);
}

void MemoryManager::set_app_handle(ShellHandle handle) {
    write()->app_handle = std::move(handle);
}

void MemoryManager::register_unload(ServiceId service, UnloadAction action) {
    auto state = write();
    auto entry = state->service_table.find(service);
    if (entry != state->service_table.end()) entry->second.unload_action = std::move(action);
}

void MemoryManager::register_remote_unload(ServiceId service, gpu_coordination::PoolKey host,
                                           UnloadAction action) {
    auto state = write();
    pool_entry(*state, host);
    state->service_hosts.insert_or_assign(service, host);
    // try_emplace keeps the lifecycle of a service that is registered again; just its action is
    // replaced.
    auto [entry, added] = state->service_table.try_emplace(service);
    entry->second.unload_action = std::move(action);
    log::write(log::Level::Info, TARGET, "registered remote unload closure",
               {{"service", display_name(service)}, {"pool", pool_name(host)}});
}

void MemoryManager::deregister_remote(ServiceId service) {
    if (!is_remote(service)) return;
    auto state = write();
    state->service_table.erase(service);
    auto mapped = state->service_hosts.find(service);
    if (mapped == state->service_hosts.end()) return;
    // The key is moved out first because erasing the map node destroys it, and the node goes
    // before the loop so that only other services can keep the pool. With RemoteChat and
    // RemoteComfy both on host "a", dropping RemoteChat still finds RemoteComfy and sets pool_kept
    // to true.
    const gpu_coordination::PoolKey host = std::move(mapped->second);
    state->service_hosts.erase(mapped);
    bool pool_kept = false;
    for (const auto& [other, other_host] : state->service_hosts) {
        if (other_host == host) pool_kept = true;
    }
    // A job in flight keeps the pool too: without the pool, busy_kind would report (0, 0) for a
    // host that is still working.
    if (const Pool* pool = find_pool(*state, host); !pool_kept && pool != nullptr) {
        const gpu_coordination::InFlightCounts counts = pool->in_flight->read();
        pool_kept = counts.render > 0 || counts.chat_stream > 0;
    }
    if (!pool_kept && host) state->pools.erase(host);
    log::write(
        log::Level::Info, TARGET, "deregistered remote service",
        {{"service", display_name(service)}, {"pool", pool_name(host)}, {"pool_kept", pool_kept}});
}

gpu_coordination::PoolKey MemoryManager::host_of_service(ServiceId service) {
    auto state = read();
    auto mapped = state->service_hosts.find(service);
    return mapped == state->service_hosts.end() ? std::nullopt : mapped->second;
}

bool MemoryManager::has_unload_action(ServiceId service) {
    auto state = read();
    auto entry = state->service_table.find(service);
    return entry != state->service_table.end() && entry->second.unload_action != nullptr;
}

MemorySnapshot MemoryManager::snapshot() {
    MemorySnapshot snapshot;
    {
        auto state = read();
        for (ServiceId service : ALL_SERVICES) {
            auto entry = state->service_table.find(service);
            snapshot.services.push_back(ServiceInfo{
                .id = service,
                .weight = weight(service),
                .lifecycle = entry == state->service_table.end() ? ServiceLifecycle{}
                                                                 : entry->second.lifecycle,
                .budget = budget(service),
                .allowed = allowed_on(service, state->tier),
                .warned = warned_on(service, state->tier),
            });
        }
        snapshot.ram_tier = state->tier;
        snapshot.total_ram_gb = state->total_ram_gb;
        snapshot.available_ram_mb = state->available_ram_mb;
        snapshot.active_heavy_service = local_pool(*state).active_heavy;
        snapshot.remote_pools = remote_pools_of(*state);
    }
    return snapshot;
}

RamTier MemoryManager::ram_tier() {
    return read()->tier;
}

// Creates a missing pool, so it needs a mutable State and the write lock. Read paths use
// find_pool, which returns null instead.
MemoryManager::Pool& MemoryManager::pool_entry(State& state, const gpu_coordination::PoolKey& key) {
    return state.pools.try_emplace(key).first->second;
}

const MemoryManager::Pool* MemoryManager::find_pool(const State& state,
                                                    const gpu_coordination::PoolKey& key) {
    auto found = state.pools.find(key);
    return found == state.pools.end() ? nullptr : &found->second;
}

const MemoryManager::Pool& MemoryManager::local_pool(const State& state) {
    const Pool* pool = find_pool(state, std::nullopt);
    if (pool == nullptr) local_pool_missing();
    return *pool;
}

// A service without a host, or whose host has no pool, resolves to the local pool, so the result
// is always a real pool.
const MemoryManager::Pool& MemoryManager::pool_of_service(const State& state, ServiceId service) {
    auto mapped = state.service_hosts.find(service);
    if (mapped != state.service_hosts.end()) {
        if (const Pool* pool = find_pool(state, mapped->second)) return *pool;
    }
    return local_pool(state);
}

MemoryManager::Pool& MemoryManager::pool_of_service_mut(State& state, ServiceId service) {
    // The const_cast is valid because state is a mutable reference here, so the pool found by the
    // const lookup is not a const object.
    return const_cast<Pool&>(pool_of_service(state, service));
}

// active_heavy comes from the local pool even when a remote service changed, so a caller must
// update the pool before emitting. unload_service calls this under the write lock, so the handle
// must not call back into the manager.
void MemoryManager::emit_service_changed(const State& state, ServiceId service,
                                         const ServiceLifecycle& lifecycle) {
    if (!state.app_handle) return;
    const ServiceChangedPayload payload{
        .service = service,
        .lifecycle = lifecycle,
        .active_heavy = local_pool(state).active_heavy,
    };
    // A failed emission is dropped: the next snapshot tells the same story.
    (void)state.app_handle(SERVICE_CHANGED_EVENT, json::to_text(payload));
}

}  // namespace tolvane::memory
