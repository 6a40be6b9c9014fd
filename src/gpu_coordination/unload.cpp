#include "gpu_coordination/unload.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu_coordination/management_root.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";

UnloadResult refused(std::string_view provider_id, UnloadRefusal refusal,
                     std::optional<std::string> error = std::nullopt) {
    return {.provider_id = std::string(provider_id), .refused = refusal, .error = std::move(error)};
}

UnloadResult failed(std::string_view provider_id, std::string error) {
    return {.provider_id = std::string(provider_id), .error = std::move(error)};
}

// The cached record while it is at most 300 s old, else a fresh probe, stored.
BackendCapabilities capabilities_of(GpuCoordinationState& state,
                                    const chat::ModelProvider& provider, const std::string& root,
                                    const UnloadOptions& options) {
    CapabilityRegistry& registry = state.capabilities();
    if (auto cached = registry.cached(provider.id);
        cached && cached->is_fresh(options.clock->monotonic_now())) {
        return std::move(*cached);
    }
    // An abandoned run asks nothing more; whatever it then decides is read by nobody.
    if (options.abandoned.is_cancelled()) return BackendCapabilities::unreachable(std::nullopt, {});
    BackendCapabilities probed = probe_backend(BoundedClient(options.probe_limits), root,
                                               provider.base_url, provider.api_key, *options.clock);
    if (!options.abandoned.is_cancelled()) registry.store(provider.id, probed);
    return probed;
}

std::vector<SkippedModel> skipped_models(const std::vector<LoadedModel>& models) {
    std::vector<SkippedModel> skipped;
    skipped.reserve(models.size());
    for (const LoadedModel& model : models) skipped.push_back({model.name, model.state});
    return skipped;
}

}  // namespace

UnloadResult unload_chat_model(GpuCoordinationState& state, const chat::ModelProvider& provider,
                               UnloadIntent intent, const UnloadOptions& options) {
    const std::string& id = provider.id;
    if (!is_coordinated(provider)) {
        return refused(id, UnloadRefusal::NotCoordinated);
    }
    const std::optional<std::string> root = management_root(provider);
    if (!root) return refused(id, UnloadRefusal::NoManagementRoot);
    // Dropping the model would cut off the reply this application is streaming.
    if (state.chat_streams().active(id) > 0) return refused(id, UnloadRefusal::AppStreamInFlight);

    const BackendCapabilities record = capabilities_of(state, provider, *root, options);
    if (record.kind != BackendKind::OllamaDialect) {
        return refused(id, UnloadRefusal::NotOllamaDialect, record.error);
    }
    if (!record.has_unload) return refused(id, UnloadRefusal::UnloadUnsupported, record.error);

    if (options.abandoned.is_cancelled()) return {.provider_id = id};
    std::optional<std::string> diagnostic;
    std::vector<LoadedModel> attempt;
    std::vector<LoadedModel> skipped;
    bool listed_nothing = false;
    auto listing = list_loaded_models(BoundedClient(options.probe_limits), *root);
    if (!listing) {
        if (is_missing_route(listing.error()) && !options.abandoned.is_cancelled()) {
            state.capabilities().downgrade_status(id);
        }
        diagnostic = std::move(listing.error().message);
    } else {
        // Stock servers never report the counter, and their silence is not idleness;
        // a model that sleeps does not hide a busy one beside it.
        if (std::ranges::any_of(*listing, [](const LoadedModel& model) {
                return model.in_flight.value_or(0) > 0;
            })) {
            return refused(id, UnloadRefusal::BackendBusy);
        }
        listed_nothing = listing->empty();
        ResidencySplit split = split_by_residency(std::move(*listing));
        attempt = std::move(split.to_attempt);
        skipped = std::move(split.skipped);
    }

    if (attempt.empty() && !skipped.empty()) {
        log::write(log::Level::Info, TARGET,
                   "nothing to unload \u2014 every listed model already claims no VRAM",
                   {{"provider", id}, {"skipped", skipped.size()}});
        UnloadResult result = refused(id, UnloadRefusal::NothingResident, std::move(diagnostic));
        result.skipped = skipped_models(skipped);
        return result;
    }
    std::vector<std::string> names;
    if (attempt.empty()) {
        if (listed_nothing && intent == UnloadIntent::Automatic) {
            log::write(log::Level::Info, TARGET,
                       "nothing to unload \u2014 the endpoint listed no models at all",
                       {{"provider", id}});
            return refused(id, UnloadRefusal::NothingResident);
        }
        const std::string_view configured = trim_unicode_space(provider.model);
        if (configured.empty()) return refused(id, UnloadRefusal::NoModel, std::move(diagnostic));
        names.emplace_back(configured);
    } else {
        for (LoadedModel& model : attempt) names.push_back(std::move(model.name));
    }

    const BoundedClient unload_client = build_unload_client(options.unload_limits);
    UnloadResult result{.provider_id = id, .skipped = skipped_models(skipped)};
    // One after the other: the backend serialises model transitions, so
    // parallel requests would only queue behind each other.
    for (std::string& name : names) {
        if (options.abandoned.is_cancelled()) break;
        const auto answer = request_unload(unload_client, *root, name);
        if (answer && *answer) {
            result.models.push_back({.name = std::move(name), .unloaded = true});
            ++result.unloaded;
        } else if (answer) {
            result.models.push_back({.name = std::move(name), .error = std::string(NOT_CONFIRMED)});
        } else {
            if (is_missing_route(answer.error()) && !options.abandoned.is_cancelled()) {
                state.capabilities().downgrade_unload(id);
            }
            log::write(log::Level::Warn, TARGET, "unload failed",
                       {{"provider", id}, {"model", name}, {"error", answer.error().message}});
            result.models.push_back({.name = std::move(name), .error = answer.error().message});
        }
    }
    result.ok = !result.models.empty() && result.unloaded == result.models.size();
    result.error = std::move(diagnostic);
    return result;
}

UnloadResult unload_chat_model_on_request(GpuCoordinationState& state,
                                          const ProviderSource& providers,
                                          std::string_view provider_id,
                                          const UnloadOptions& options) {
    auto found = find_provider(providers, provider_id);
    if (!found) return failed(provider_id, std::move(found.error()));
    if (!*found) return refused(provider_id, UnloadRefusal::ProviderUnknown);
    UnloadResult result = unload_chat_model(state, **found, UnloadIntent::Manual, options);
    if (result.unloaded >= 1) state.note_change();
    return result;
}

}  // namespace tolvane::gpu_coordination
