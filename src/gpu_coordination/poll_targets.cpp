/*
 * Derives the hosts to poll, and from them the keys of the unload actions. The ComfyUI target is
 * built first because the chat provider is then matched against it: the same host key, or a
 * declared shared card, merges the chat into that target, and otherwise it gets a second one. A
 * backend whose host key cannot be determined is left out without an error.
 */
#include "gpu_coordination/poll_targets.hpp"

#include "gpu_coordination/host_key.hpp"
#include "gpu_coordination/management_root.hpp"

namespace tolvane::gpu_coordination {
namespace {

std::optional<PollTarget> comfy_target(const imagegen::comfy::ComfySettings& settings) {
    if (!settings.enabled || !settings.coordinate_gpu || settings.base_url.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> key = host_key(settings.base_url);
    if (!key) return std::nullopt;
    return PollTarget{.key = *key, .label = *key, .comfy_base_url = settings.base_url, .chat = {}};
}

std::optional<chat::ModelProvider> coordinated_provider(const ProviderSource& providers) {
    auto found = find_coordinated_provider(providers);
    if (!found) return std::nullopt;
    return std::move(*found);
}

}  // namespace

std::vector<PollTarget> coordinated_targets(const imagegen::comfy::ComfySettings& settings,
                                            const ProviderSource& providers) {
    std::vector<PollTarget> targets;
    if (auto comfy = comfy_target(settings)) targets.push_back(std::move(*comfy));

    const std::optional<chat::ModelProvider> provider = coordinated_provider(providers);
    if (!provider) return targets;
    std::optional<std::string> root = management_root(*provider);
    // The root's host is preferred; the chat base address serves when there is no root or its host
    // gives no key.
    std::optional<std::string> key = root ? host_key(*root) : std::nullopt;
    if (!key) key = host_key(provider->base_url);
    // The user knows the endpoint's card is the instance's, whatever its URLs say.
    if (provider->shares_gpu_with_comfy == true && !targets.empty()) key = targets.front().key;
    // A provider whose addresses give no key still gets past this when the shared card lent it the
    // instance's.
    if (!key) return targets;

    // `root` is moved away here, so the host key has to be derived before this point.
    ChatTarget chat{.provider_id = provider->id,
                    .label = provider->label,
                    .base_url = provider->base_url,
                    .management_root = std::move(root),
                    .api_key = provider->api_key};
    if (!targets.empty() && targets.front().key == *key) {
        // The merged target keeps the host key as its label; the provider's label lives on in the
        // chat part.
        targets.front().chat = std::move(chat);
        return targets;
    }
    std::string label = provider->label.empty() ? *key : provider->label;
    targets.push_back(PollTarget{
        .key = *key, .label = std::move(label), .comfy_base_url = {}, .chat = std::move(chat)});
    return targets;
}

// On a merged target both keys carry the same host key and differ only in `target`.
RemoteUnloadKeys remote_unload_keys(const std::vector<PollTarget>& targets) {
    RemoteUnloadKeys keys;
    for (const PollTarget& target : targets) {
        if (!keys.comfy && target.comfy_base_url) {
            keys.comfy = UnloadKey{.host_key = target.key, .target = *target.comfy_base_url};
        }
        if (!keys.chat && target.chat) {
            keys.chat = UnloadKey{.host_key = target.key, .target = target.chat->provider_id};
        }
    }
    return keys;
}

}  // namespace tolvane::gpu_coordination
