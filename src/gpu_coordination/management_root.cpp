/*
 * Finds the root address for a provider's management requests: the one typed for it when there is
 * one, else the base address without its "/v1" ending. The typed address is validated and refused
 * when unfit, while the derived one is only trimmed and stripped of user info.
 */
#include "gpu_coordination/management_root.hpp"

#include <string_view>

#include "gpu_coordination/user_info.hpp"
#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

std::string_view without_trailing_slashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
}

std::optional<std::string> validated_management_url(std::string_view typed) {
    const auto parsed = http::parse_server_url(typed);
    if (!parsed || parsed->host.empty() || parsed->has_user_info || parsed->query ||
        parsed->fragment) {
        return std::nullopt;
    }
    if (parsed->scheme != "http" && parsed->scheme != "https") return std::nullopt;
    // Returns the text as typed, less its trailing slashes, not a form rebuilt from the parsed
    // parts.
    return std::string(without_trailing_slashes(typed));
}

}  // namespace

std::optional<std::string> management_root(const chat::ModelProvider& provider) {
    if (provider.management_base_url) {
        const std::string_view typed = trim_unicode_space(*provider.management_base_url);
        // Blank text counts as unset, but an invalid address gives none and doesn't fall back to
        // the base address.
        if (!typed.empty()) return validated_management_url(typed);
    }
    std::string_view root = without_trailing_slashes(provider.base_url);
    if (root.ends_with("/v1")) root.remove_suffix(3);
    // Trimmed again, because removing "/v1" can bare more slashes: "host//v1/" becomes "host//v1",
    // then "host/", then "host".
    root = without_trailing_slashes(root);
    if (root.empty()) return std::nullopt;
    return strip_user_info(root);
}

}  // namespace tolvane::gpu_coordination
