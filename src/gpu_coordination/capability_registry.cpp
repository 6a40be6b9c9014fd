/*
 * Keeps one probe record per provider in a map behind a shared mutex: lookups share the lock,
 * changes take it alone. The downgrades go through one helper that edits a record in place, while
 * a store replaces it whole.
 */
#include "gpu_coordination/capability_registry.hpp"

#include <mutex>

#include "gpu_coordination/lock_order.hpp"

namespace tolvane::gpu_coordination {

std::optional<BackendCapabilities> CapabilityRegistry::cached(std::string_view provider_id) const {
    // Declared before the lock guard, so it is destroyed only after the mutex is released.
    const lock_order::InnerLockHeld inner;
    const std::shared_lock guard(m_mutex);
    const auto found = m_records.find(provider_id);
    if (found == m_records.end()) return std::nullopt;
    return found->second;
}

void CapabilityRegistry::store(std::string_view provider_id, BackendCapabilities record) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    m_records.insert_or_assign(std::string(provider_id), std::move(record));
}

// A provider without a record is left without one, so a downgrade never creates a half-filled
// record. `change` runs under the exclusive lock and must not call back into the registry.
template <class Change>
void CapabilityRegistry::change(std::string_view provider_id, Change change) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    const auto found = m_records.find(provider_id);
    if (found != m_records.end()) change(found->second);
}

void CapabilityRegistry::downgrade_unload(std::string_view provider_id) {
    change(provider_id, [](BackendCapabilities& record) { record.has_unload = false; });
}

void CapabilityRegistry::downgrade_status(std::string_view provider_id) {
    change(provider_id, [](BackendCapabilities& record) { record.has_status = false; });
}

void CapabilityRegistry::forget(std::string_view provider_id) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    const auto found = m_records.find(provider_id);
    if (found != m_records.end()) m_records.erase(found);
}

void CapabilityRegistry::keep_only(std::optional<std::string_view> provider_id) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    // An empty optional compares unequal to every key, so passing none erases all records.
    std::erase_if(m_records, [&](const auto& entry) { return entry.first != provider_id; });
}

}  // namespace tolvane::gpu_coordination
