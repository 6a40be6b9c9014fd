// The heavy-service slot: one heavy service resident per pool, held through a
// guard whose drop gives the slot back at once and marks the service ready
// afterwards.

#include "infra/log.hpp"
#include "memory/manager.hpp"
#include "memory/manager_locked.hpp"
#include "memory/service_registry.hpp"

namespace tolvane::memory {
namespace {

constexpr std::string_view TARGET = "memory";

}  // namespace

// Waits for the slot of the service's pool, unloads another resident service, then records this
// one as active. The returned guard holds the permit, so one caller per pool gets past the wait at
// a time.
std::expected<HeavyServiceGuard, AcquireHeavyError> MemoryManager::acquire_heavy(
    ServiceId service) {
    std::shared_ptr<gpu_coordination::DecisionSlot> slot;
    {
        // The lock covers only the tier check and the copying of the slot pointer. Waiting for the
        // slot under it would hold up every writer of the state for as long as the current holder
        // keeps its guard.
        auto state = read();
        if (!allowed_on(service, state->tier)) {
            return std::unexpected(
                acquire_heavy::NotAllowedOnTier{.service = service, .tier = state->tier});
        }
        slot = pool_of_service(*state, service).decision_slot;
    }
    auto permit = slot->acquire();
    if (!permit) return std::unexpected(acquire_heavy::SemaphoreClosed{});

    // Read only once the permit is held, since an earlier holder may have changed the resident
    // during the wait. The read lock ends with this statement, before unload is called. With A
    // resident, a request for B unloads A; a request for A leaves it loaded.
    const std::optional<ServiceId> resident = pool_of_service(*read(), service).active_heavy;
    if (resident && *resident != service) unload(*resident);

    {
        auto state = write();
        pool_of_service_mut(*state, service).active_heavy = service;
        // A service without a table entry still becomes the pool's resident and is announced; only
        // its lifecycle has nowhere to be stored.
        if (auto entry = state->service_table.find(service); entry != state->service_table.end()) {
            entry->second.lifecycle = status::Active{};
        }
        emit_service_changed(*state, service, status::Active{});
    }
    log::write(log::Level::Info, TARGET, "acquired heavy service guard",
               {{"service", display_name(service)}});
    // shared_from_this requires that the manager is owned by a shared_ptr; otherwise it throws.
    return HeavyServiceGuard(std::move(*permit), shared_from_this(), service);
}

void MemoryManager::release_heavy(ServiceId service) {
    auto state = write();
    Pool& pool = pool_of_service_mut(*state, service);
    auto entry = state->service_table.find(service);
    // This step runs after the slot is free, so another service may own the pool by now; then
    // nothing is marked. active_heavy is left set on purpose of the next acquire: the service is
    // still loaded.
    if (pool.active_heavy == service && entry != state->service_table.end() &&
        std::holds_alternative<status::Active>(entry->second.lifecycle)) {
        entry->second.lifecycle = status::Ready{};
        emit_service_changed(*state, service, status::Ready{});
    }
    log::write(log::Level::Debug, TARGET, "heavy service guard dropped",
               {{"service", display_name(service)}});
}

HeavyServiceGuard::HeavyServiceGuard(gpu_coordination::SlotPermit permit,
                                     std::shared_ptr<MemoryManager> manager, ServiceId service)
    : m_permit(std::move(permit)), m_manager(std::move(manager)), m_service(service) {}

HeavyServiceGuard& HeavyServiceGuard::operator=(HeavyServiceGuard&& other) noexcept {
    // A self-move must be skipped, as release would give up the very slot being kept. Otherwise
    // the old slot goes back before the new one is taken over.
    if (this != &other) {
        release();
        m_permit = std::move(other.m_permit);
        m_manager = std::move(other.m_manager);
        m_service = other.m_service;
    }
    return *this;
}

HeavyServiceGuard::~HeavyServiceGuard() {
    release();
}

void HeavyServiceGuard::release() {
    // The manager pointer doubles as the mark of a held slot. Moving it out leaves null, so a
    // second release, or the destructor of a moved-from guard, does nothing.
    auto manager = std::move(m_manager);
    if (!manager) return;
    // The release step takes the manager's lock, which the dropping thread
    // may hold; so it runs elsewhere, and the next waiter enters at once.
    Executor& executor = *manager->m_release_executor;
    // Copied so that the task does not capture the guard, which may be gone when it runs. The
    // captured pointer keeps the manager alive until then.
    const ServiceId service = m_service;
    executor.post([manager, service] { manager->release_heavy(service); });
    m_permit.reset();
}

}  // namespace tolvane::memory
