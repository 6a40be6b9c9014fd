/*
 * Lists, saves and deletes model providers; changes are made to the full list in memory, which is
 * then written back whole. A save normalises its input, loads the list, updates the matching entry
 * or appends a new one, hands GPU coordination to it if it is eligible, and stores the result.
 * Saving and deleting load strictly, because writing back a list that was merely treated as empty
 * would wipe the stored providers. No lock is taken here, so the caller must keep two changes from
 * overlapping.
 */
#include "model_providers/provider_commands.hpp"

#include <algorithm>
#include <optional>
#include <ranges>

#include "gpu_coordination/provider_lookup.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "infra/uuid.hpp"
#include "model_providers/endpoint_url.hpp"
#include "model_providers/provider_lookup.hpp"
#include "model_providers/provider_store.hpp"

namespace tolvane::model_providers {
namespace {

namespace fs = std::filesystem;
using chat::ModelProvider;
using chat::SaveModelProviderInput;

constexpr std::string_view TARGET = "providers";

// What a save does to the management override: an absent one stays as stored.
struct ManagementChange {
    // Stays true when the input has no management address at all, and then value is not looked at
    // by update.
    bool keep = true;
    std::optional<std::string> value;  // when not kept: the new override, or none to clear it
};

// The input's texts checked and normalised, before the store is touched.
struct CheckedInput {
    std::string label;
    std::string model;
    std::string base_url;
    ManagementChange management;
};

// Returns at the first failing text, and works on copies so that the input stays as it was given.
TextResult<CheckedInput> check_input(const SaveModelProviderInput& input) {
    CheckedInput checked;
    checked.label = trim_unicode_space(input.label);
    if (checked.label.empty()) return std::unexpected("A name is required.");
    checked.model = trim_unicode_space(input.model);
    if (checked.model.empty()) return std::unexpected("A model name is required.");
    checked.base_url = TRY(validate_endpoint_url(input.base_url));
    // This runs before the management address is checked, so a save refused further down can still
    // leave the warning in the log.
    if (is_plain_http_to_other_machine(checked.base_url)) {
        // The address carries no user information: validate_endpoint_url refuses it.
        log::write(log::Level::Warn, TARGET,
                   "model provider uses plaintext http to a non-loopback host; chat content will "
                   "be sent unencrypted",
                   {{"url", checked.base_url}});
    }
    // There are three cases: an absent address keeps the stored override, a blank one such as "  "
    // clears it, and other text must pass validate_management_url. The blank test has to come
    // first, because that validator refuses empty text.
    if (input.management_base_url) {
        checked.management.keep = false;
        if (!trim_unicode_space(*input.management_base_url).empty()) {
            checked.management.value = TRY(validate_management_url(*input.management_base_url));
        }
    }
    return checked;
}

// Builds a new record, where a field left out has no stored value to fall back on: enabled becomes
// true, the plain http permission false, and the optional flags stay unset. The keep mark needs no
// look here, since an absent management address also has no value.
ModelProvider added(const SaveModelProviderInput& input, CheckedInput checked) {
    ModelProvider provider{.id = uuid_v4(),
                           .kind = input.kind,
                           .label = std::move(checked.label),
                           .base_url = std::move(checked.base_url),
                           .model = std::move(checked.model)};
    // An empty key is stored as no key, the same result that update gives.
    if (input.api_key && !input.api_key->empty()) provider.api_key = input.api_key;
    provider.enabled = input.enabled.value_or(true);
    provider.coordination_enabled = input.coordination_enabled;
    provider.management_base_url = std::move(checked.management.value);
    provider.shares_gpu_with_comfy = input.shares_gpu_with_comfy;
    provider.allow_api_key_over_plain_http = input.allow_api_key_over_plain_http.value_or(false);
    return provider;
}

// Fields the input leaves out keep what is stored, so an interface that only
// flips the Enabled toggle cannot wipe the key or the coordination settings.
void update(ModelProvider& provider, const SaveModelProviderInput& input, CheckedInput checked) {
    provider.kind = input.kind;
    provider.label = std::move(checked.label);
    provider.base_url = std::move(checked.base_url);
    provider.model = std::move(checked.model);
    // Giving an empty key is how the stored one is removed; a key that is not empty replaces it.
    if (input.api_key) {
        provider.api_key = input.api_key->empty() ? std::nullopt : input.api_key;
    }
    // This and the tests below ask whether a value was given, not whether it is true, so an
    // explicit false is applied.
    if (input.enabled) provider.enabled = *input.enabled;
    if (input.coordination_enabled) provider.coordination_enabled = input.coordination_enabled;
    if (!checked.management.keep)
        provider.management_base_url = std::move(checked.management.value);
    if (input.shares_gpu_with_comfy) provider.shares_gpu_with_comfy = input.shares_gpu_with_comfy;
    if (input.allow_api_key_over_plain_http) {
        provider.allow_api_key_over_plain_http = *input.allow_api_key_over_plain_http;
    }
}

// GPU coordination drives one endpoint at a time: the one just saved.
void hand_coordination_to(std::vector<ModelProvider>& providers, std::string_view saved_id) {
    const auto saved = std::ranges::find(providers, saved_id, &ModelProvider::id);
    // Saving a provider that is not eligible leaves the others alone, so it does not take
    // coordination away from the one that has it.
    if (saved == providers.end() || !is_coordinated(*saved)) return;
    for (ModelProvider& other : providers) {
        // Looks at the flag alone, so one left on for a provider of an ineligible kind is cleared
        // too. Unset and false entries are skipped and stay as they are.
        if (other.id == saved_id || other.coordination_enabled != true) continue;
        other.coordination_enabled = false;
        log::write(log::Level::Info, TARGET,
                   "GPU coordination moved to another endpoint — clearing it here (one at a time)",
                   {{"provider", other.id}});
    }
}

}  // namespace

TextResult<std::vector<chat::ModelProviderPublic>> list_model_providers(const fs::path& app_dir) {
    const std::vector<ModelProvider> providers = TRY(load_model_providers(app_dir));
    std::vector<chat::ModelProviderPublic> shown;
    shown.reserve(providers.size());
    for (const ModelProvider& provider : providers) shown.push_back(to_public(provider));
    return shown;
}

TextResult<std::string> save_model_provider(const SaveModelProviderInput& input,
                                            const fs::path& app_dir) {
    CheckedInput checked = TRY(check_input(input));
    std::vector<ModelProvider> providers = TRY(load_model_providers_strict(app_dir));
    std::string saved_id;
    if (input.id) {
        // The iterator points into providers, so update changes the entry in place and its
        // position in the stored order is kept.
        const auto stored = std::ranges::find(providers, *input.id, &ModelProvider::id);
        if (stored == providers.end()) {
            return std::unexpected(std::string(gpu_coordination::PROVIDER_NOT_FOUND));
        }
        update(*stored, input, std::move(checked));
        saved_id = *input.id;
    } else {
        providers.push_back(added(input, std::move(checked)));
        // The id was generated inside added, so it is read back from the entry just appended.
        saved_id = providers.back().id;
    }
    // Must follow the update or append, because it judges the entry by its new kind and flag, and
    // must precede the store so that both changes land in one write.
    hand_coordination_to(providers, saved_id);
    TRY(store_model_providers(providers, app_dir));
    return saved_id;
}

TextResult<void> delete_model_provider(std::string_view id, const fs::path& app_dir) {
    std::vector<ModelProvider> providers = TRY(load_model_providers_strict(app_dir));
    // An unknown id counts as success, so deleting the same provider twice is no error.
    if (remove_provider(providers, id) == 0) return {};
    return store_model_providers(providers, app_dir);
}

}  // namespace tolvane::model_providers
