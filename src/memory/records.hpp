#pragma once
// The memory manager's records that cross the interface: the RAM tier, the
// managed services with their weights, lifecycles and budgets, and the memory
// snapshot. `MemorySnapshot` and `ServiceBudget` keep snake_case keys, the
// others use camelCase; enumeration values are snake_case. Every key is
// written, null included.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "gpu_coordination/records.hpp"
#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::memory {

// The machine's tier, from its total RAM.
enum class RamTier {
    // Below 12 GB.
    Constrained,
    // 12 to 15 GB.
    Standard,
    // 16 GB and more.
    Performance,
};
BOOST_DESCRIBE_ENUM(RamTier, Constrained, Standard, Performance)

constexpr auto json_enum(std::type_identity<RamTier>) {
    return json::enumeration(json::Rename::Snake);
}

// Each AI service the memory manager handles. The first six are the local
// engines of a snapshot; the two remote ones are never listed there.
enum class ServiceId {
    Llm,
    Embedding,
    TtsZarozav,
    TtsCodec,
    TtsCodecMlx,
    ImageGenFlux,
    RemoteChat,
    RemoteComfy,
};
BOOST_DESCRIBE_ENUM(ServiceId, Llm, Embedding, TtsZarozav, TtsCodec, TtsCodecMlx, ImageGenFlux,
                    RemoteChat, RemoteComfy)

constexpr auto json_enum(std::type_identity<ServiceId>) {
    return json::enumeration(json::Rename::Snake);
}

// Whether a service takes part in mutual exclusion.
enum class ServiceWeight {
    // Only one heavy service may be loaded at a time.
    Heavy,
    // Coexists with anything.
    Light,
};
BOOST_DESCRIBE_ENUM(ServiceWeight, Heavy, Light)

constexpr auto json_enum(std::type_identity<ServiceWeight>) {
    return json::enumeration(json::Rename::Snake);
}

// Lifecycle of a managed local service: {"state": "ready"}, {"state":
// "error", "message": ...}.
struct ServiceLifecycle : std::variant<status::Unloaded, status::Loading, status::Ready,
                                       status::Active, status::Unloading, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<ServiceLifecycle>) {
    return json::internal_tag("state", json::Rename::Snake);
}

// Estimated memory needs of a service; fixed per service.
struct ServiceBudget {
    std::uint64_t estimated_ram_mb = 0;
    std::uint64_t min_system_ram_gb = 0;
    std::uint64_t recommended_ram_gb = 0;
};
BOOST_DESCRIBE_STRUCT(ServiceBudget, (), (estimated_ram_mb, min_system_ram_gb, recommended_ram_gb))

// One local service in a snapshot.
struct ServiceInfo {
    ServiceId id = ServiceId::Llm;
    ServiceWeight weight = ServiceWeight::Heavy;
    ServiceLifecycle lifecycle;
    ServiceBudget budget;
    // False only on the "constrained" tier.
    bool allowed = false;
    // True only for "image_gen_flux" on the "standard" tier.
    bool warned = false;
};
BOOST_DESCRIBE_STRUCT(ServiceInfo, (), (id, weight, lifecycle, budget, allowed, warned))

constexpr auto json_record(std::type_identity<ServiceInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// Every key but `remote_pools` describes the local machine.
struct MemorySnapshot {
    RamTier ram_tier = RamTier::Constrained;
    std::uint64_t total_ram_gb = 0;
    std::uint64_t available_ram_mb = 0;
    std::optional<ServiceId> active_heavy_service;
    // The six local services, never a remote one.
    std::vector<ServiceInfo> services;
    // Always 0 on this platform.
    double mlx_active_mb = 0;
    double mlx_cache_mb = 0;
    // Never folded into `services`.
    std::vector<gpu_coordination::RemotePoolInfo> remote_pools;
};
BOOST_DESCRIBE_STRUCT(MemorySnapshot, (),
                      (ram_tier, total_ram_gb, available_ram_mb, active_heavy_service, services,
                       mlx_active_mb, mlx_cache_mb, remote_pools))

constexpr auto json_record(std::type_identity<MemorySnapshot>) {
    return json::record({}, json::field("remote_pools", json::Flag::Optional));
}

// The payload of "memory:service-changed".
struct ServiceChangedPayload {
    // Remote ids included.
    ServiceId service = ServiceId::Llm;
    ServiceLifecycle lifecycle;
    // The heavy service resident in the local pool at the moment of the event.
    std::optional<ServiceId> active_heavy;
};
BOOST_DESCRIBE_STRUCT(ServiceChangedPayload, (), (service, lifecycle, active_heavy))

}  // namespace tolvane::memory
