#pragma once
// The GPU-coordination records that cross the interface, with camelCase keys
// and snake_case enumeration values: backend capabilities, remote pools, the
// ComfyUI GPU status and its free call, the chat-model unload, and the
// contention records of a job that waits for, or is refused because of,
// another job on the same host. Status and action results never fail as
// commands, and an unknown quantity is null, never 0. Sizes are whole MB.
// Every key is written, null included.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "comfy_client/records.hpp"
#include "infra/json/options.hpp"
#include "status/variants.hpp"

namespace tolvane::gpu_coordination {

// What this application has in flight on a pool, kept by its own job tracking.
enum class BusyKind {
    // An image generation dispatched to the host's ComfyUI.
    Render,
    // A chat reply streaming through the host's chat endpoint.
    ChatStream,
};
BOOST_DESCRIBE_ENUM(BusyKind, Render, ChatStream)

constexpr auto json_enum(std::type_identity<BusyKind>) {
    return json::enumeration(json::Rename::Snake);
}

// Which management dialect a backend speaks, as the probe decided.
enum class BackendKind {
    // Serves the Ollama native API at the management root.
    OllamaDialect,
    // Configured, never detected by probing.
    Comfy,
    // Answers the OpenAI-compatible routes only: chat works, coordination does not.
    Opaque,
    // Nothing answered within the probe's budget.
    Unreachable,
};
BOOST_DESCRIBE_ENUM(BackendKind, OllamaDialect, Comfy, Opaque, Unreachable)

constexpr auto json_enum(std::type_identity<BackendKind>) {
    return json::enumeration(json::Rename::Snake);
}

// How much of the coordination contract a backend can honour.
enum class CapabilityTier {
    // Status and unload.
    Full,
    // Status, but no unload (or the unload route was downgraded).
    StatusOnly,
    // Reachable without any management surface.
    None,
    // Not probed yet, or stale: no coordination action may fire on it.
    Unknown,
};
BOOST_DESCRIBE_ENUM(CapabilityTier, Full, StatusOnly, None, Unknown)

constexpr auto json_enum(std::type_identity<CapabilityTier>) {
    return json::enumeration(json::Rename::Snake);
}

// What a probe learned about one configured chat provider. A provider not
// opted in comes back with `coordinationEnabled` false and nothing else.
struct BackendCapabilitiesPublic {
    std::string provider_id;
    bool coordination_enabled = false;
    // Null when coordination is off.
    std::optional<BackendKind> kind;
    CapabilityTier tier = CapabilityTier::Unknown;
    std::optional<std::string> version;
    bool has_status = false;
    bool has_unload = false;
    std::optional<std::string> management_root;
    std::optional<std::string> host_key;
    std::optional<std::uint64_t> age_secs;
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(BackendCapabilitiesPublic, (),
                      (provider_id, coordination_enabled, kind, tier, version, has_status,
                       has_unload, management_root, host_key, age_secs, error))

constexpr auto json_record(std::type_identity<BackendCapabilitiesPublic>) {
    return json::record({.casing = json::Casing::Camel});
}

// Display state of one remote backend: {"state": "loaded"}, {"state":
// "error", "message": ...}. "loading" is never produced by the pool reading.
struct RemoteStatus
    : std::variant<status::Unknown, status::Idle, status::Loaded, status::Loading, status::Error> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<RemoteStatus>) {
    return json::internal_tag("state", json::Rename::Snake);
}

// One model resident on, or listed by, a remote backend.
struct RemoteModelInfo {
    std::string name;
    // What the model holds now.
    std::optional<std::uint64_t> size_vram_mb;
    // What it will claim once serving; what chat admission asks.
    std::optional<std::uint64_t> wake_vram_mb;
    // The backend's own word ("awake", "asleep", ...); never on stock Ollama.
    std::optional<std::string> state;
    // RFC 3339.
    std::optional<std::string> expires_at;
    // Null: not reported; 0: measured idle.
    std::optional<std::uint32_t> in_flight;
};
BOOST_DESCRIBE_STRUCT(RemoteModelInfo, (),
                      (name, size_vram_mb, wake_vram_mb, state, expires_at, in_flight))

constexpr auto json_record(std::type_identity<RemoteModelInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// One backend inside a pool.
struct RemoteBackendInfo {
    BackendKind kind = BackendKind::OllamaDialect;
    std::string label;
    std::string base_url;
    RemoteStatus status;
    CapabilityTier tier = CapabilityTier::Unknown;
    std::optional<std::string> version;
    // Measured, never an estimate.
    std::optional<std::uint64_t> measured_mb;
    // ComfyUI only: the slice its own torch allocator holds.
    std::optional<std::uint64_t> torch_vram_total_mb;
    std::vector<RemoteModelInfo> models;
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(RemoteBackendInfo, (),
                      (kind, label, base_url, status, tier, version, measured_mb,
                       torch_vram_total_mb, models, error))

constexpr auto json_record(std::type_identity<RemoteBackendInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// Everything known about one remote host's GPU.
struct RemotePoolInfo {
    std::string host_key;
    std::string label;
    std::vector<RemoteBackendInfo> backends;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> vram_free_mb;
    // Older than the freshness limit: every status in it reads as unknown.
    bool stale = false;
    std::uint64_t age_secs = 0;
    // Filled by the memory manager from its job tracking, never by a poll.
    std::optional<BusyKind> busy;
    // Null when no keep-warm window is open.
    std::optional<std::uint64_t> keep_warm_secs;
};
BOOST_DESCRIBE_STRUCT(RemotePoolInfo, (),
                      (host_key, label, backends, vram_total_mb, vram_free_mb, stale, age_secs,
                       busy, keep_warm_secs))

constexpr auto json_record(std::type_identity<RemotePoolInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// The GPU side of the configured ComfyUI instance. A dead instance is `ok`
// false with `error` set.
struct ComfyGpuInfo {
    bool ok = false;
    std::string base_url;
    // Null when the address is unusable.
    std::optional<std::string> host_key;
    bool coordinate_gpu = false;
    // The user's setting, else the built-in default.
    std::uint64_t min_free_before_render_mb = 0;
    std::optional<std::string> version;
    std::optional<std::string> device_name;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> vram_free_mb;
    std::optional<std::uint64_t> torch_vram_total_mb;
    std::vector<imagegen::comfy::ComfyDeviceInfo> devices;
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(ComfyGpuInfo, (),
                      (ok, base_url, host_key, coordinate_gpu, min_free_before_render_mb, version,
                       device_name, vram_total_mb, vram_free_mb, torch_vram_total_mb, devices,
                       error))

constexpr auto json_record(std::type_identity<ComfyGpuInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// Why `comfy_free_models` did nothing; an ordinary outcome.
enum class FreeRefusal {
    NotConfigured,
    // Work runs or waits; freeing is global to the instance.
    QueueBusy,
    // Not knowing whether a render runs must refuse.
    QueueUnknown,
};
BOOST_DESCRIBE_ENUM(FreeRefusal, NotConfigured, QueueBusy, QueueUnknown)

constexpr auto json_enum(std::type_identity<FreeRefusal>) {
    return json::enumeration(json::Rename::Snake);
}

// Outcome of a `POST /free`; `ok` with `freed` false is an expected state.
struct FreeResult {
    bool ok = false;
    std::optional<FreeRefusal> refused;
    bool freed = false;
    // Null: not reported, which makes confirmation impossible.
    std::optional<std::uint64_t> vram_free_before_mb;
    std::optional<std::uint64_t> vram_free_after_mb;
    std::uint64_t waited_ms = 0;
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(FreeResult, (),
                      (ok, refused, freed, vram_free_before_mb, vram_free_after_mb, waited_ms,
                       error))

constexpr auto json_record(std::type_identity<FreeResult>) {
    return json::record({.casing = json::Casing::Camel});
}

// Why `gpu_unload_chat_model` sent nothing: states to render, not errors.
enum class UnloadRefusal {
    ProviderUnknown,
    NotCoordinated,
    NoManagementRoot,
    NotOllamaDialect,
    UnloadUnsupported,
    AppStreamInFlight,
    BackendBusy,
    NoModel,
    NothingResident,
};
BOOST_DESCRIBE_ENUM(UnloadRefusal, ProviderUnknown, NotCoordinated, NoManagementRoot,
                    NotOllamaDialect, UnloadUnsupported, AppStreamInFlight, BackendBusy, NoModel,
                    NothingResident)

constexpr auto json_enum(std::type_identity<UnloadRefusal>) {
    return json::enumeration(json::Rename::Snake);
}

// Per-model outcome of an unload; never summarised.
struct UnloadedModel {
    std::string name;
    // The backend answered with `done_reason` "unload".
    bool unloaded = false;
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(UnloadedModel, (), (name, unloaded, error))

constexpr auto json_record(std::type_identity<UnloadedModel>) {
    return json::record({.casing = json::Casing::Camel});
}

// A listed model not asked to unload, with the state word that spared it.
struct SkippedModel {
    std::string name;
    std::optional<std::string> state;
};
BOOST_DESCRIBE_STRUCT(SkippedModel, (), (name, state))

constexpr auto json_record(std::type_identity<SkippedModel>) {
    return json::record({.casing = json::Casing::Camel});
}

// Outcome of an unload with `keep_alive` 0 across every model the endpoint holds.
struct UnloadResult {
    // Every attempted model confirmed; false on a partial success too.
    bool ok = false;
    std::string provider_id;
    std::optional<UnloadRefusal> refused;
    std::vector<UnloadedModel> models;
    std::vector<SkippedModel> skipped;
    std::uint32_t unloaded = 0;
    // A failure that belongs to no single model.
    std::optional<std::string> error;
};
BOOST_DESCRIBE_STRUCT(UnloadResult, (),
                      (ok, provider_id, refused, models, skipped, unloaded, error))

constexpr auto json_record(std::type_identity<UnloadResult>) {
    return json::record({.casing = json::Casing::Camel});
}

// Which side of a pool is parked, and behind what.
enum class WaitingKind {
    // Only ever after the user chose to wait.
    ChatBehindRender,
    // Automatic and bounded; a reply is never cut off for a render.
    RenderBehindChat,
};
BOOST_DESCRIBE_ENUM(WaitingKind, ChatBehindRender, RenderBehindChat)

constexpr auto json_enum(std::type_identity<WaitingKind>) {
    return json::enumeration(json::Rename::Snake);
}

// The payload of "gpu:waiting", sent by the task that waits when the park starts.
struct GpuWaiting {
    std::string pool_host;
    WaitingKind waiting = WaitingKind::ChatBehindRender;
    // 0 at the start of a park.
    std::uint64_t since_ms = 0;
    std::uint64_t timeout_ms = 0;
};
BOOST_DESCRIBE_STRUCT(GpuWaiting, (), (pool_host, waiting, since_ms, timeout_ms))

constexpr auto json_record(std::type_identity<GpuWaiting>) {
    return json::record({.casing = json::Casing::Camel});
}

// The payload of "gpu:waiting-resolved", once for every "gpu:waiting".
struct GpuWaitingResolved {
    std::string pool_host;
    WaitingKind waiting = WaitingKind::ChatBehindRender;
    std::uint64_t waited_ms = 0;
    // False: the budget ran out or the user cancelled.
    bool resolved = false;
};
BOOST_DESCRIBE_STRUCT(GpuWaitingResolved, (), (pool_host, waiting, waited_ms, resolved))

constexpr auto json_record(std::type_identity<GpuWaitingResolved>) {
    return json::record({.casing = json::Casing::Camel});
}

// What a park of a chat send behind a render ended as.
struct GpuWaitOutcome {
    std::string pool_host;
    // Also true when nothing on the host is coordinated.
    bool resolved = false;
    bool cancelled = false;
    std::uint64_t waited_ms = 0;
};
BOOST_DESCRIBE_STRUCT(GpuWaitOutcome, (), (pool_host, resolved, cancelled, waited_ms))

constexpr auto json_record(std::type_identity<GpuWaitOutcome>) {
    return json::record({.casing = json::Casing::Camel});
}

// Why a chat send was refused.
enum class ChatRefusalReason {
    // A render is in flight on the host and the chat model is not resident.
    GpuBusyRendering,
};
BOOST_DESCRIBE_ENUM(ChatRefusalReason, GpuBusyRendering)

constexpr auto json_enum(std::type_identity<ChatRefusalReason>) {
    return json::enumeration(json::Rename::Snake);
}

// A refused chat send, with what the user's choice needs.
struct ChatRefusalInfo {
    std::string provider_id;
    std::string pool_host;
    ChatRefusalReason reason = ChatRefusalReason::GpuBusyRendering;
    // The sentence the chat send failed with.
    std::string message;
};
BOOST_DESCRIBE_STRUCT(ChatRefusalInfo, (), (provider_id, pool_host, reason, message))

constexpr auto json_record(std::type_identity<ChatRefusalInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// A chat reply still streamed when the bounded wait ran out; the one
// retryable refusal.
struct WaitingOnChat {
    std::uint64_t waited_s = 0;
};
BOOST_DESCRIBE_STRUCT(WaitingOnChat, (), (waited_s))

constexpr auto json_record(std::type_identity<WaitingOnChat>) {
    return json::record({.casing = json::Casing::Camel});
}

// Still short of the headroom target. Null figures are unknown, not zero.
struct InsufficientVram {
    std::optional<std::uint64_t> free_mb;
    std::optional<std::uint64_t> reclaimable_mb;
    std::optional<std::uint64_t> chat_claims_mb;
    std::uint64_t needed_mb = 0;
    // The chat model was asked to unload before this verdict.
    bool evicted = false;
};
BOOST_DESCRIBE_STRUCT(InsufficientVram, (),
                      (free_mb, reclaimable_mb, chat_claims_mb, needed_mb, evicted))

constexpr auto json_record(std::type_identity<InsufficientVram>) {
    return json::record({.casing = json::Casing::Camel});
}

// The chat model was woken by a coordinated eviction moments ago.
struct KeepWarm {
    std::uint64_t remaining_s = 0;
};
BOOST_DESCRIBE_STRUCT(KeepWarm, (), (remaining_s))

constexpr auto json_record(std::type_identity<KeepWarm>) {
    return json::record({.casing = json::Casing::Camel});
}

// Why a render was refused: {"reason": "keep_warm", "remainingS": 214}.
struct RenderRefusalDetail : std::variant<WaitingOnChat, InsufficientVram, KeepWarm> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<RenderRefusalDetail>) {
    return json::internal_tag("reason", json::Rename::Snake);
}

// A refused render, with the routing ids of the generation it belonged to.
struct RenderRefusalInfo {
    std::string pool_host;
    RenderRefusalDetail detail;
    // The generation row's error text.
    std::string message;
    // True for "waiting_on_chat" only.
    bool retryable = false;
    // Exactly one of `shotId` and `assetVersionId` is set.
    std::optional<std::string> shot_id;
    std::optional<std::string> asset_version_id;
    std::optional<std::string> generation_id;
    // Null for a still, "video" for a clip; the refusal inbox's slot key.
    std::optional<std::string> kind;
};
BOOST_DESCRIBE_STRUCT(RenderRefusalInfo, (),
                      (pool_host, detail, message, retryable, shot_id, asset_version_id,
                       generation_id, kind))

constexpr auto json_record(std::type_identity<RenderRefusalInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::gpu_coordination
