#pragma once
// Which remote GPU hosts coordination covers, derived afresh from the
// ComfyUI settings and the stored providers: the ComfyUI instance when its
// settings switch coordination on, and the host of the one chat provider
// opted into coordination. A chat backend on the instance's host (or one
// that says it shares the instance's card) joins the instance's target, so
// there are at most two targets, the ComfyUI one first.
//
// Pure but for the provider source; any thread. Never fails: an unreadable
// provider list counts as no coordinated provider.

#include <optional>
#include <string>
#include <vector>

#include "comfy_client/records.hpp"
#include "gpu_coordination/provider_lookup.hpp"

namespace tolvane::gpu_coordination {

// The coordinated chat backend of a target, copied from the stored provider.
struct ChatTarget {
    std::string provider_id;
    std::string label;
    std::string base_url;
    // As derived when the target was.
    std::optional<std::string> management_root;
    std::optional<std::string> api_key;
};

// One host to poll; it has at least one of the two backends.
struct PollTarget {
    std::string key;
    std::string label;
    // The instance's base address as stored.
    std::optional<std::string> comfy_base_url;
    std::optional<ChatTarget> chat;
};

std::vector<PollTarget> coordinated_targets(const imagegen::comfy::ComfySettings& settings,
                                            const ProviderSource& providers);

// What a remote unload action was registered for: the host key and the
// ComfyUI base address or the chat provider id. Equal keys mean the action
// in place is still the right one.
struct UnloadKey {
    std::string host_key;
    std::string target;

    friend bool operator==(const UnloadKey&, const UnloadKey&) = default;
};

struct RemoteUnloadKeys {
    std::optional<UnloadKey> comfy;
    std::optional<UnloadKey> chat;
};

// The first target with a ComfyUI address and the first with a chat.
RemoteUnloadKeys remote_unload_keys(const std::vector<PollTarget>& targets);

}  // namespace tolvane::gpu_coordination
