/*
 * Unloads a provider's chat model within a time budget and reduces the result to one outcome. The
 * unload is posted to an executor while the caller waits on a shared handoff; whichever way the
 * wait ends, the outcome is recorded in the coordination state and returned. A caller that times
 * out goes on without the work, which may still be running, so the work owns copies of what it
 * needs. The action form wraps the same call for holders that only need something to invoke.
 */
#include "gpu_coordination/chat_eviction.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/own_thread_executor.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";

// `skipped_some` matters for NothingResident alone: it tells models that were found but asleep
// from an endpoint with none loaded.
std::string declined_reason(UnloadRefusal refusal, bool skipped_some) {
    switch (refusal) {
        case UnloadRefusal::ProviderUnknown:
            return "that chat endpoint no longer exists";
        case UnloadRefusal::NotCoordinated:
            return "the chat endpoint isn't opted into GPU coordination";
        case UnloadRefusal::NoManagementRoot:
            return "no management URL could be derived for the chat endpoint";
        case UnloadRefusal::NotOllamaDialect:
            return "the chat endpoint doesn't serve the Ollama management API";
        case UnloadRefusal::UnloadUnsupported:
            return "the chat endpoint has no unload route";
        case UnloadRefusal::AppStreamInFlight:
            return "a chat reply is streaming through the endpoint right now";
        case UnloadRefusal::BackendBusy:
            return "the chat backend reports requests in flight";
        case UnloadRefusal::NoModel:
            return "the chat endpoint has no model to unload";
        case UnloadRefusal::NothingResident:
            return skipped_some ? "every model on the chat endpoint is already asleep, so there "
                                  "was nothing to free"
                                : "the chat endpoint has no models loaded, so there was nothing "
                                  "to free";
    }
    // Reached only for a value outside the enumerators; without a `default`, compilers can warn
    // when a new refusal lacks a sentence.
    return {};
}

std::string field_text(const std::optional<std::string>& value) {
    return value.value_or("none");
}

std::string field_text(const std::optional<UnloadRefusal>& refusal) {
    if (!refusal) return "none";
    // Logs the refusal under its JSON name, so the enum has to serialize as a string; `get` throws
    // on anything else.
    return json::to_value(*refusal).get<std::string>();
}

// What the work and the waiting eviction share; the work may outlive the eviction.
struct Handoff {
    // Guards `result`, which the work writes and the waiting caller takes out.
    std::mutex mutex;
    std::condition_variable_any done;
    std::optional<UnloadResult> result;
};

// Keeps a failed lookup apart from an absent provider: the first becomes an error, the second a
// refusal, and both end the run before any request is made.
UnloadResult run_eviction(GpuCoordinationState& state, const ProviderSource& providers,
                          const std::string& provider_id, const UnloadOptions& options) {
    auto found = find_provider(providers, provider_id);
    if (!found) return {.provider_id = provider_id, .error = std::move(found.error())};
    if (!*found) return {.provider_id = provider_id, .refused = UnloadRefusal::ProviderUnknown};
    return unload_chat_model(state, **found, UnloadIntent::Automatic, options);
}

}  // namespace

// The order of the checks decides mixed results. A refusal comes first; then one confirmed unload
// is enough, so with two models, one unloaded and one failed, the outcome is Released. After that
// the general error goes before the first error of a single model, and the last line covers a
// result that gives no reason at all.
EvictionOutcome eviction_outcome_of(const UnloadResult& result) {
    if (result.refused) {
        return eviction::Declined{declined_reason(*result.refused, !result.skipped.empty())};
    }
    if (result.unloaded >= 1) return eviction::Released{};
    if (result.error) return eviction::Failed{*result.error};
    for (const UnloadedModel& model : result.models) {
        if (model.error) return eviction::Failed{*model.error};
    }
    return eviction::Failed{"the chat backend confirmed no unload"};
}

EvictionOutcome evict_chat_model(const std::shared_ptr<GpuCoordinationState>& state,
                                 const ProviderSource& providers, const std::string& provider_id,
                                 const ChatEvictionOptions& options) {
    // `options.clock` must be set. The posted work keeps its plain address, so the clock must
    // outlive that work even after a timeout here.
    const WaitableClock& clock = *options.clock;
    // Taken before the work is posted, so time spent queued in the executor counts against the
    // budget.
    const Clock::Instant start = clock.monotonic_now();
    const UnloadOptions unload_options{.clock = &clock,
                                       .probe_limits = options.probe_limits,
                                       .unload_limits = options.unload_limits};
    auto handoff = std::make_shared<Handoff>();
    Executor& executor = options.executor ? *options.executor : own_thread_executor();
    // Captures by value, since a reference to a parameter or local would dangle once a timed-out
    // call returns.
    executor.post([state, providers, provider_id, unload_options, handoff] {
        UnloadResult result = run_eviction(*state, providers, provider_id, unload_options);
        const std::lock_guard guard(handoff->mutex);
        handoff->result = std::move(result);
        handoff->done.notify_all();
    });

    std::optional<UnloadResult> result;
    {
        std::unique_lock lock(handoff->mutex);
        // The predicate also covers work that finished before the wait began, whose notification
        // nobody was there to receive.
        if (clock.wait_until(lock, handoff->done, start + options.budget,
                             [&] { return handoff->result.has_value(); })) {
            result = std::move(handoff->result);
        }
    }
    // Stands unless a result arrived in time. A later one stays in the handoff and is dropped with
    // it, so the recorded outcome remains TimedOut.
    EvictionOutcome outcome = eviction::TimedOut{};
    if (!result) {
        // The posted work holds its own copy of these options and may still be running; cancelling
        // signals that its caller has stopped waiting.
        unload_options.abandoned.cancel();
        log::write(log::Level::Warn, TARGET,
                   "coordinated chat-model eviction timed out \u2014 releasing the pool slot "
                   "regardless",
                   {{"provider", provider_id},
                    {"budget_s",
                     std::chrono::duration_cast<std::chrono::seconds>(options.budget).count()}});
    } else {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic_now() - start);
        log::write(log::Level::Info, TARGET, "coordinated chat-model eviction finished",
                   {{"provider", provider_id},
                    {"ok", result->ok},
                    {"unloaded", result->unloaded},
                    {"attempted", result->models.size()},
                    {"refused", field_text(result->refused)},
                    {"elapsed_ms", elapsed.count()},
                    {"error", field_text(result->error)}});
        outcome = eviction_outcome_of(*result);
    }
    // Runs on the timeout path as well, so a reader of the state finds this attempt's outcome and
    // not an earlier one.
    state->record_eviction_outcome(RemoteService::Chat, outcome);
    return outcome;
}

std::shared_ptr<const std::function<void()>> chat_eviction_action(
    std::shared_ptr<GpuCoordinationState> state, ProviderSource providers,
    std::string provider_id, ChatEvictionOptions options) {
    return std::make_shared<const std::function<void()>>(
        [state = std::move(state), providers = std::move(providers),
         provider_id = std::move(provider_id), options] {
            (void)evict_chat_model(state, providers, provider_id, options);
        });
}

}  // namespace tolvane::gpu_coordination
