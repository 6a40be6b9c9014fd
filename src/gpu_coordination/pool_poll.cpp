#include "gpu_coordination/pool_poll.hpp"

#include <nlohmann/json.hpp>

#include "comfy_client/system_stats.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view COMFY_LABEL = "ComfyUI";
constexpr std::string_view NO_MANAGEMENT_ROOT =
    "No management URL could be derived for this endpoint.";

struct ComfyReading {
    RemoteBackendInfo backend;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> vram_free_mb;
};

ComfyReading read_comfy(const imagegen::comfy::ComfyServer& server) {
    RemoteBackendInfo backend{.kind = BackendKind::Comfy,
                              .label = std::string(COMFY_LABEL),
                              .base_url = server.base_url()};
    auto stats = imagegen::comfy::fetch_system_stats(server);
    if (!stats) {
        backend.status = status::Error{.message = std::move(stats.error().message)};
        backend.tier = CapabilityTier::Unknown;
        return {.backend = std::move(backend), .vram_total_mb = {}, .vram_free_mb = {}};
    }
    const imagegen::comfy::ComfyConnectionInfo info = imagegen::comfy::parse_system_stats(*stats);
    backend.status = status::Idle{};
    backend.tier = CapabilityTier::StatusOnly;
    backend.version = info.version;
    if (info.vram_total_mb && info.vram_free_mb) {
        // Other processes' share can make the free figure overshoot; never negative.
        backend.measured_mb =
            *info.vram_free_mb > *info.vram_total_mb ? 0 : *info.vram_total_mb - *info.vram_free_mb;
    }
    backend.torch_vram_total_mb = info.torch_vram_total_mb;
    return {.backend = std::move(backend),
            .vram_total_mb = info.vram_total_mb,
            .vram_free_mb = info.vram_free_mb};
}

RemoteBackendInfo opaque_backend(const ChatTarget& chat, std::string error) {
    return {.kind = BackendKind::Opaque,
            .label = chat.label,
            .base_url = chat.base_url,
            .status = status::Unknown{},
            .tier = CapabilityTier::None,
            .error = std::move(error)};
}

RemoteBackendInfo read_chat(const BoundedClient& client, const ChatTarget& chat,
                            const GpuCoordinationState& state, Clock::Instant now) {
    if (!chat.management_root) return opaque_backend(chat, std::string(NO_MANAGEMENT_ROOT));
    auto listed = list_loaded_models(client, *chat.management_root);
    if (!listed) {
        if (is_missing_route(listed.error())) {
            return opaque_backend(chat, std::move(listed.error().message));
        }
        return {.kind = BackendKind::OllamaDialect,
                .label = chat.label,
                .base_url = chat.base_url,
                .status = status::Error{.message = std::move(listed.error().message)},
                .tier = CapabilityTier::Unknown};
    }
    const PsReading reading = classify_ps(*listed);
    const std::optional<BackendCapabilities> cached = state.capabilities().cached(chat.provider_id);
    RemoteBackendInfo backend{.kind = BackendKind::OllamaDialect,
                              .label = chat.label,
                              .base_url = chat.base_url,
                              .status = reading.status,
                              .tier = cached ? cached->tier(now) : CapabilityTier::Unknown,
                              .version = cached ? cached->version : std::nullopt,
                              .measured_mb = reading.measured_mb};
    for (LoadedModel& model : *listed) {
        backend.models.push_back(
            {.name = std::move(model.name),
             .size_vram_mb = reading.degraded ? std::nullopt : model.size_vram_mb,
             .wake_vram_mb = model.wake_vram_mb,
             .state = std::move(model.state),
             .expires_at = std::move(model.expires_at),
             .in_flight = model.in_flight});
    }
    return backend;
}

}  // namespace

PsReading classify_ps(const std::vector<LoadedModel>& models) {
    if (models.empty()) return {.status = status::Idle{}, .measured_mb = {}, .degraded = false};
    std::optional<std::uint64_t> sum;
    bool any_above_zero = false;
    for (const LoadedModel& model : models) {
        if (!model.size_vram_mb) continue;
        sum = sum.value_or(0) + *model.size_vram_mb;
        any_above_zero = any_above_zero || *model.size_vram_mb > 0;
    }
    if (!any_above_zero) return {.status = status::Loaded{}, .measured_mb = {}, .degraded = true};
    return {.status = status::Loaded{}, .measured_mb = sum, .degraded = false};
}

RemotePoolInfo poll_pool_once(const HostClients& clients, const PollTarget& target,
                              const GpuCoordinationState& state, Clock::Instant now) {
    RemotePoolInfo pool{.host_key = target.key, .label = target.label};
    if (clients.comfy) {
        ComfyReading comfy = read_comfy(*clients.comfy);
        pool.backends.push_back(std::move(comfy.backend));
        pool.vram_total_mb = comfy.vram_total_mb;
        pool.vram_free_mb = comfy.vram_free_mb;
    }
    if (target.chat) pool.backends.push_back(read_chat(clients.chat, *target.chat, state, now));
    return pool;
}

bool poll_succeeded(const RemotePoolInfo& pool) {
    for (const RemoteBackendInfo& backend : pool.backends) {
        if (!std::holds_alternative<status::Error>(backend.status)) return true;
    }
    return false;
}

}  // namespace tolvane::gpu_coordination
