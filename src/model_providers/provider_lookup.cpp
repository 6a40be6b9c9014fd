/*
 * Answers lookups in the stored provider list and prepares records for display. The finders wrap
 * the store's lenient loader in a ProviderSource and leave the matching to GPU coordination;
 * find_enabled_provider then filters the result. remove_provider and to_public work on records
 * already in memory and touch no file.
 */
#include "model_providers/provider_lookup.hpp"

#include <algorithm>
#include <utility>

#include "gpu_coordination/user_info.hpp"
#include "model_providers/provider_store.hpp"

namespace tolvane::model_providers {

gpu_coordination::ProviderSource provider_source(std::filesystem::path app_dir) {
    // The closure owns its copy of the path, so it can be called after this function has returned.
    // Calling it loads the store anew, so it sees saves made in the meantime.
    return [app_dir = std::move(app_dir)] { return load_model_providers(app_dir); };
}

TextResult<std::optional<chat::ModelProvider>> find_provider(std::string_view id,
                                                             const std::filesystem::path& app_dir) {
    return gpu_coordination::find_provider(provider_source(app_dir), id);
}

TextResult<std::optional<chat::ModelProvider>> find_enabled_provider(
    std::string_view id, const std::filesystem::path& app_dir) {
    std::optional<chat::ModelProvider> found = TRY(find_provider(id, app_dir));
    // The filter comes after the lookup: if the first match is disabled, the answer is none even
    // when a later duplicate is enabled.
    if (found && !found->enabled) return std::nullopt;
    return found;
}

TextResult<std::optional<chat::ModelProvider>> find_coordinated_provider(
    const std::filesystem::path& app_dir) {
    return gpu_coordination::find_coordinated_provider(provider_source(app_dir));
}

// id must not be a view into an entry of providers, because erasing moves entries while the
// comparison still reads it.
std::size_t remove_provider(std::vector<chat::ModelProvider>& providers, std::string_view id) {
    return std::erase_if(providers,
                         [id](const chat::ModelProvider& provider) { return provider.id == id; });
}

chat::ModelProviderPublic to_public(const chat::ModelProvider& provider) {
    std::optional<std::string> management;
    if (provider.management_base_url) {
        management = gpu_coordination::strip_user_info(*provider.management_base_url);
    }
    // An empty stored key shows as no key, in line with authorization_header, which sends no
    // header for one.
    return {.id = provider.id,
            .kind = provider.kind,
            .label = provider.label,
            .base_url = gpu_coordination::strip_user_info(provider.base_url),
            .model = provider.model,
            .has_api_key = provider.api_key && !provider.api_key->empty(),
            .enabled = provider.enabled,
            .coordination_enabled = provider.coordination_enabled,
            .management_base_url = std::move(management),
            .shares_gpu_with_comfy = provider.shares_gpu_with_comfy,
            .allow_api_key_over_plain_http = provider.allow_api_key_over_plain_http};
}

}  // namespace tolvane::model_providers
