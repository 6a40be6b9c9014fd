#pragma once
// The model-provider records that cross the interface, with camelCase keys:
// the provider family, the interface's view of a stored provider (its API key
// reduced to a flag) and the input that adds or updates one.

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::chat {

// Provider family: the default base address and whether a key is required.
// Closed: an older copy that met a new kind would fail to read the whole
// encrypted provider list, so capabilities are added as fields, never kinds.
enum class ProviderKind { Vllm, Ollama, Openai, Anthropic, OpenaiCompatible };
BOOST_DESCRIBE_ENUM(ProviderKind, Vllm, Ollama, Openai, Anthropic, OpenaiCompatible)

constexpr auto json_enum(std::type_identity<ProviderKind>) {
    return json::enumeration(json::Rename::Snake);
}

// A stored provider as the interface sees it; the key never crosses.
struct ModelProviderPublic {
    std::string id;
    ProviderKind kind = ProviderKind::Vllm;
    std::string label;
    std::string base_url;
    // Sent with every chat request.
    std::string model;
    // A key is stored and it is not empty.
    bool has_api_key = false;
    bool enabled = false;
    // At most one provider has it.
    std::optional<bool> coordination_enabled;
    // Set when it differs from the root derived from `baseUrl`.
    std::optional<std::string> management_base_url;
    std::optional<bool> shares_gpu_with_comfy;
    // The user allowed the key over plain http to another machine.
    bool allow_api_key_over_plain_http = false;
};
BOOST_DESCRIBE_STRUCT(ModelProviderPublic, (),
                      (id, kind, label, base_url, model, has_api_key, enabled, coordination_enabled,
                       management_base_url, shares_gpu_with_comfy, allow_api_key_over_plain_http))

constexpr auto json_record(std::type_identity<ModelProviderPublic>) {
    return json::record({.casing = json::Casing::Camel});
}

// Adds a provider when `id` is not given, else updates that one. `apiKey` and
// the three coordination fields: not given keeps what is stored, so an
// interface that sends none of them cannot wipe them; the empty string clears
// a text.
struct SaveModelProviderInput {
    std::optional<std::string> id;
    ProviderKind kind = ProviderKind::Vllm;
    std::string label;
    std::string base_url;
    std::string model;
    std::optional<std::string> api_key;
    std::optional<bool> enabled;
    std::optional<bool> coordination_enabled;
    std::optional<std::string> management_base_url;
    std::optional<bool> shares_gpu_with_comfy;
    // Not given keeps what is stored (false for a new provider).
    std::optional<bool> allow_api_key_over_plain_http;
};
BOOST_DESCRIBE_STRUCT(SaveModelProviderInput, (),
                      (id, kind, label, base_url, model, api_key, enabled, coordination_enabled,
                       management_base_url, shares_gpu_with_comfy, allow_api_key_over_plain_http))

constexpr auto json_record(std::type_identity<SaveModelProviderInput>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel},
                        json::field("coordination_enabled", Flag::Optional),
                        json::field("management_base_url", Flag::Optional),
                        json::field("shares_gpu_with_comfy", Flag::Optional),
                        json::field("allow_api_key_over_plain_http", Flag::Optional));
}

}  // namespace tolvane::chat
