#include "gpu_coordination/chat_pool_reading.hpp"

#include <algorithm>

#include "gpu_coordination/model_name_match.hpp"

namespace tolvane::gpu_coordination {

ChatPoolReading read_chat_pool(const std::vector<RemotePoolInfo>& pools, std::string_view host_key,
                               std::string_view base_url, std::string_view model) {
    const auto pool = std::ranges::find(pools, host_key, &RemotePoolInfo::host_key);
    if (pool == pools.end() || pool->stale) return {};
    ChatPoolReading reading{.vram_free_mb = pool->vram_free_mb,
                            .vram_total_mb = pool->vram_total_mb,
                            .comfy_on_host = std::ranges::any_of(pool->backends, [](const auto& b) {
                                return b.kind == BackendKind::Comfy;
                            })};
    const auto backend = std::ranges::find_if(pool->backends, [&](const RemoteBackendInfo& b) {
        return b.kind == BackendKind::OllamaDialect && b.base_url == base_url;
    });
    if (backend == pool->backends.end()) return reading;
    const auto listed = std::ranges::find_if(
        backend->models, [&](const RemoteModelInfo& m) { return text_equals(m.name, model); });
    const bool found = listed != backend->models.end();
    if (found) reading.wake_vram_mb = listed->wake_vram_mb;
    const bool answered = std::holds_alternative<status::Idle>(backend->status) ||
                          std::holds_alternative<status::Loaded>(backend->status);
    if (!answered) return reading;
    if (!found) {
        reading.residency = Residency::No;
    } else if (!listed->state) {
        reading.residency = Residency::Yes;
    } else {
        reading.residency = classify_model_state_word(*listed->state);
    }
    return reading;
}

}  // namespace tolvane::gpu_coordination
