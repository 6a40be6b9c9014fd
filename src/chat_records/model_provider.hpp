#pragma once
// A stored chat provider as the native side reads it, API key included: the
// endpoint, the configured model, and the three fields by which the user opts
// a self-hosted endpoint into GPU coordination. Snake_case keys, written in
// declaration order; every key is written, an absent value as null. The key
// never leaves the native side (the interface gets ModelProviderPublic).

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "chat_records/provider_records.hpp"
#include "infra/json/options.hpp"

namespace tolvane::chat {

struct ModelProvider {
    std::string id;
    ProviderKind kind = ProviderKind::Vllm;
    std::string label;
    // The chat endpoint's address.
    std::string base_url;
    std::string model;
    // Stored only when not empty.
    std::optional<std::string> api_key;
    // A record written without it is a provider the user never switched off.
    bool enabled = true;
    // Null: never set, which counts as off. Test it with `== true`, never as a bool.
    std::optional<bool> coordination_enabled;
    // The management API's own address when it is not derived from `base_url`.
    std::optional<std::string> management_base_url;
    // The endpoint's card is the one the ComfyUI instance renders on.
    std::optional<bool> shares_gpu_with_comfy;
    // The user ticked that the API key may travel unencrypted to a machine
    // other than this one (plain http); without it such a key is never sent.
    bool allow_api_key_over_plain_http = false;
};
BOOST_DESCRIBE_STRUCT(ModelProvider, (),
                      (id, kind, label, base_url, model, api_key, enabled, coordination_enabled,
                       management_base_url, shares_gpu_with_comfy, allow_api_key_over_plain_http))

constexpr auto json_record(std::type_identity<ModelProvider>) {
    using json::Flag;
    return json::record({}, json::field("enabled", Flag::Default),
                        json::field("allow_api_key_over_plain_http", Flag::Default));
}

}  // namespace tolvane::chat
