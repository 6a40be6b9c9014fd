#pragma once
// A coordinated provider on the chat host stand-in, the coordination state
// its unloads read and write, and options with the short client limits.

#include <memory>
#include <string>

#include "chat_host_peer.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/unload.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::string_view PROVIDER_ID = "gpu-box";

class UnloadPeer : public ChatHostPeer {
protected:
    // Opted in, of the Ollama kind, chatting at the host's "/v1" with the installed writer model.
    chat::ModelProvider provider() const {
        return {.id = std::string(PROVIDER_ID),
                .kind = chat::ProviderKind::Ollama,
                .label = "GPU box",
                .base_url = chat_base(),
                .model = "writer:8b",
                .coordination_enabled = true};
    }
    UnloadOptions options() const {
        return {.clock = &m_clock, .probe_limits = SHORT_LIMITS, .unload_limits = SHORT_LIMITS};
    }
    // A full record of the host as a fresh probe would store it.
    void cache_full_record() {
        m_state->capabilities().store(PROVIDER_ID, {.kind = BackendKind::OllamaDialect,
                                                    .has_status = true,
                                                    .has_unload = true,
                                                    .management_root = root(),
                                                    .probed_at = m_clock.monotonic_now()});
    }
    CapabilityTier tier() const {
        const auto record = m_state->capabilities().cached(PROVIDER_ID);
        return record ? record->tier(m_clock.monotonic_now()) : CapabilityTier::Unknown;
    }

    std::shared_ptr<GpuCoordinationState> m_state = std::make_shared<GpuCoordinationState>();
};

}  // namespace tolvane::gpu_coordination
