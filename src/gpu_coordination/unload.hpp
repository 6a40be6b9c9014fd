#pragma once
// Unloading a coordinated chat endpoint's models, so that its card can be
// given to something else: a hint by a keep_alive of 0 to every model the
// endpoint holds, never a lock (the next chat request wakes the model). A
// run decides whether anything may be sent at all, to which models, and
// reports every precondition that fails as a typed refusal in the result,
// never as an error, because its callers (a button and an automatic
// eviction) render or record a state.
//
// In order, the first refusal ending the run with nothing sent: a provider
// not opted in or of a hosted kind; no management root; a chat reply of this
// application streaming through it; capabilities (the cached record when at
// most 300 s old, else a fresh probe that is stored) that are not the Ollama
// dialect or have lost the unload route; a listed model with requests in
// flight; nothing listed that holds VRAM. A failed listing falls back to the
// configured model. Models are unloaded one after the other, never in
// parallel, never stopping early.
//
// A missing route is an answered 404 or 405 (is_missing_route), never digits
// in a text: on the listing it clears the record's status flag, on an unload
// its unload flag, until the next probe replaces the record.
//
// Logs under "gpu": INFO when nothing is resident, WARN for each failed
// unload. No root, address or credential is logged.
//
// Threads: any; a run blocks for its requests (a probe and a listing of at
// most 5 s each, then up to 120 s per model), so run it off the main thread.
// No lock is held across a request.

#include <string_view>

#include "chat_records/model_provider.hpp"
#include "gpu_coordination/bounded_client.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"
#include "gpu_coordination/probe.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/cancellation_token.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

// Who asked, which decides what an empty listing means.
enum class UnloadIntent {
    // The user's button: an empty listing still unloads the configured model,
    // because the hint is idempotent.
    Manual,
    // A coordinated eviction: an empty listing is evidence that nothing is
    // resident (its result opens a keep-warm window).
    Automatic,
};

struct UnloadOptions {
    const Clock* clock = &system_clock();
    ClientLimits probe_limits = PROBE_LIMITS;
    ClientLimits unload_limits = UNLOAD_LIMITS;
    // Once cancelled, the run sends no further request and writes nothing
    // more to the registry; what it returns then is of no use to anybody.
    CancellationToken abandoned;
};

inline constexpr std::string_view NOT_CONFIRMED =
    "The backend answered, but not with an unload confirmation.";

// Never fails: every failure is a field of the result.
UnloadResult unload_chat_model(GpuCoordinationState& state, const chat::ModelProvider& provider,
                               UnloadIntent intent, const UnloadOptions& options = {});

// The user's unload of provider `provider_id`: an unreadable store is a
// result carrying the store's text, an unknown id is refused
// "provider_unknown", otherwise a manual run; a run that confirmed at least
// one model notes a change for the pollers. Takes no pool slot and records
// no eviction outcome.
UnloadResult unload_chat_model_on_request(GpuCoordinationState& state,
                                          const ProviderSource& providers,
                                          std::string_view provider_id,
                                          const UnloadOptions& options = {});

}  // namespace tolvane::gpu_coordination
