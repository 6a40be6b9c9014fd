#pragma once
// The coordinated eviction of the chat model: the unload action of the
// service `remote_chat`, which the poller supervisor registers with the
// memory manager for the coordinated provider and which runs whenever that
// service is unloaded (render admission evicting the chat model, the user's
// unload of the service). One run looks the provider up and unloads its
// models with the automatic intent, all under a budget of 120 s, then
// records what it did as the EvictionOutcome of `remote_chat` in the
// coordination state, where the memory manager takes it. It never touches
// the change counter.
//
// When the budget runs out first, the run is abandoned where it stands: the
// request under way is left to end on its own and its answer is ignored, no
// further request is sent, nothing more is written to the registry, and the
// outcome is TimedOut (WARN "coordinated chat-model eviction timed out —
// releasing the pool slot regardless"). Otherwise INFO "coordinated
// chat-model eviction finished" with the run's figures. Both under "gpu".
//
// Threads: the action may be called from any thread, any number of times;
// each call is an independent eviction that blocks the caller for at most
// the budget while the work runs on `executor`.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/eviction_outcome.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/records.hpp"
#include "gpu_coordination/unload.hpp"
#include "infra/executor.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds CHAT_EVICTION_BUDGET{120};

struct ChatEvictionOptions {
    std::chrono::milliseconds budget = CHAT_EVICTION_BUDGET;
    // Measures the budget, the elapsed time and the freshness of the cached record.
    const WaitableClock* clock = &system_waitable_clock();
    ClientLimits probe_limits = PROBE_LIMITS;
    ClientLimits unload_limits = UNLOAD_LIMITS;
    // Runs the work, which may outlive an eviction that timed out (so must
    // the clock); null: a thread of its own.
    Executor* executor = nullptr;
};

// What the memory manager learns from an unload run: Released when a model
// was confirmed, Declined with the refusal's sentence, otherwise Failed with
// the run's diagnostic, the first model's error, or "the chat backend
// confirmed no unload".
EvictionOutcome eviction_outcome_of(const UnloadResult& result);

// One eviction of provider `provider_id`; the outcome is also recorded under
// `remote_chat`.
EvictionOutcome evict_chat_model(const std::shared_ptr<GpuCoordinationState>& state,
                                 const ProviderSource& providers, const std::string& provider_id,
                                 const ChatEvictionOptions& options = {});

// The action for the memory manager's register_remote_unload: every call runs
// evict_chat_model. It shares the state and copies the rest.
std::shared_ptr<const std::function<void()>> chat_eviction_action(
    std::shared_ptr<GpuCoordinationState> state, ProviderSource providers,
    std::string provider_id, ChatEvictionOptions options = {});

}  // namespace tolvane::gpu_coordination
