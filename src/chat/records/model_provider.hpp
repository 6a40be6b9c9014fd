#pragma once
// A stored chat provider as the native side reads it, API key included: the
// endpoint, the configured model, and the three fields by which the user opts
// a self-hosted endpoint into GPU coordination. Snake_case keys, as stored.
// The key never leaves the native side (the interface gets
// ModelProviderPublic).

#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "chat/records/provider_records.hpp"

namespace tolvane::chat {

struct ModelProvider {
    std::string id;
    std::string label;
    ProviderKind kind = ProviderKind::Vllm;
    // The chat endpoint's address.
    std::string base_url;
    // May be blank.
    std::string model;
    std::optional<std::string> api_key;
    bool enabled = false;
    bool coordination_enabled = false;
    // The management API's own address when it is not derived from `base_url`.
    std::optional<std::string> management_base_url;
    // The endpoint's card is the one the ComfyUI instance renders on.
    bool shares_gpu_with_comfy = false;
};
BOOST_DESCRIBE_STRUCT(ModelProvider, (),
                      (id, label, kind, base_url, model, api_key, enabled, coordination_enabled,
                       management_base_url, shares_gpu_with_comfy))

}  // namespace tolvane::chat
