#pragma once
// The last probe record of each chat provider, so that the hot paths (a chat
// send, render admission, the poller's cycle) read a record instead of
// probing. Part of GpuCoordinationState: empty at start-up, never persisted.
// A store replaces the provider's record whole, which also restores the
// flags a downgrade cleared; a downgrade changes one flag in place and keeps
// `probed_at`. Readers get copies.
//
// Errors: none. Threads: any; the lock is an inner lock (lock_order.hpp),
// held for one map operation, never across a request.

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "gpu_coordination/capability.hpp"

namespace tolvane::gpu_coordination {

class CapabilityRegistry {
public:
    std::optional<BackendCapabilities> cached(std::string_view provider_id) const;
    void store(std::string_view provider_id, BackendCapabilities record);
    // The unload route turned out to be missing: `status_only` until the next probe.
    void downgrade_unload(std::string_view provider_id);
    // The status route turned out to be missing: `none` until the next probe.
    void downgrade_status(std::string_view provider_id);
    // Drops the provider's record, so that its next use probes again.
    void forget(std::string_view provider_id);
    // Drops every record but that of `provider_id` (all of them when none).
    void keep_only(std::optional<std::string_view> provider_id);

private:
    template <class Change>
    void change(std::string_view provider_id, Change change);

    mutable std::shared_mutex m_mutex;
    std::map<std::string, BackendCapabilities, std::less<>> m_records;
};

}  // namespace tolvane::gpu_coordination
