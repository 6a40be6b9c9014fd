#pragma once
// One poll of one covered host: ComfyUI's /system_stats, then the chat
// endpoint's /api/ps, read into the host's RemotePoolInfo. It never fails;
// every failure becomes a backend's `error` status or diagnostic:
//   ComfyUI unreachable or not answering stats  status error (the client's
//                                               text), tier unknown, no card
//   chat provider without a management root     opaque, tier none, status
//                                               unknown, "No management URL
//                                               could be derived for this
//                                               endpoint."
//   /api/ps answered 404 or 405                 opaque, tier none, status
//                                               unknown, the text as error
//   /api/ps failed otherwise                    status error, tier unknown
// The chat backend's tier and version come from the provider's cached probe
// record, so the caller refreshes that record first.
//
// Threads: any; a poll blocks for at most two requests, each under its
// client's overall limit.

#include <cstdint>
#include <optional>
#include <vector>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/bounded_client.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/ollama_answers.hpp"
#include "gpu_coordination/poll_targets.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

// The clients a host's poller keeps for its whole life.
struct HostClients {
    // Only for a target with a ComfyUI address.
    std::optional<imagegen::comfy::ComfyServer> comfy;
    BoundedClient chat;
};

struct PsReading {
    RemoteStatus status;
    std::optional<std::uint64_t> measured_mb;
    // Models are listed but none reports VRAM: the backend has no VRAM data.
    bool degraded = false;
};

// Idle for an empty list, loaded otherwise (never loading); the measured
// figure is the sum of the reported sizes, null when empty or degraded.
PsReading classify_ps(const std::vector<LoadedModel>& models);

// `now` reads the probe record's freshness; the pool is stamped neither
// stale nor aged.
RemotePoolInfo poll_pool_once(const HostClients& clients, const PollTarget& target,
                              const GpuCoordinationState& state, Clock::Instant now);

// At least one backend answered with something other than an error.
bool poll_succeeded(const RemotePoolInfo& pool);

}  // namespace tolvane::gpu_coordination
