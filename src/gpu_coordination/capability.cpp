/*
 * Turns a probe record into a tier and into the interface's badge, both judged at a `now` the
 * caller passes, so no clock is read here. The badge takes its tier from `tier` itself and so ages
 * with it.
 */
#include "gpu_coordination/capability.hpp"

#include <algorithm>

namespace tolvane::gpu_coordination {

BackendCapabilities BackendCapabilities::unreachable(std::optional<std::string> error,
                                                     Clock::Instant now) {
    return {.kind = BackendKind::Unreachable, .error = std::move(error), .probed_at = now};
}

CapabilityTier BackendCapabilities::tier(Clock::Instant now) const {
    // Age is judged before the flags: a record 301 s old is Unknown even with both flags set.
    if (!is_fresh(now) || kind == BackendKind::Unreachable) return CapabilityTier::Unknown;
    if (!has_status) return CapabilityTier::None;
    return has_unload ? CapabilityTier::Full : CapabilityTier::StatusOnly;
}

BackendCapabilitiesPublic public_view(std::string provider_id, const BackendCapabilities& record,
                                      Clock::Instant now) {
    // A `now` 0.5 s before the probe floors to -1; without the clamp to 0 below, the unsigned cast
    // would make that a huge age.
    const auto age = std::chrono::floor<std::chrono::seconds>(now - record.probed_at).count();
    return {.provider_id = std::move(provider_id),
            .coordination_enabled = true,
            .kind = record.kind,
            .tier = record.tier(now),
            .version = record.version,
            .has_status = record.has_status,
            .has_unload = record.has_unload,
            .management_root = record.management_root,
            .host_key = record.host_key,
            .age_secs = static_cast<std::uint64_t>(std::max<std::int64_t>(0, age)),
            .error = record.error};
}

BackendCapabilitiesPublic uncoordinated_view(std::string provider_id) {
    return {.provider_id = std::move(provider_id)};
}

}  // namespace tolvane::gpu_coordination
