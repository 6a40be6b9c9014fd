/*
 * Turns a request path into an ordered list of candidate keys and returns the first one whose body
 * can be read.
 */
#include "context/asset_resolver.hpp"

#include <array>

#include "infra/log.hpp"
#include "infra/percent_decode.hpp"

namespace tolvane::context {
std::optional<ResolvedAsset> resolve_asset(const FrontendAssets& assets,
                                           const SecurityPolicy& policy,
                                           std::string_view request_path) {
    // Stripped before decoding, so a percent-encoded slash at the end is kept. "/" becomes empty
    // and then "index.html".
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    std::string name =
        path.empty() ? std::string("index.html") : (path.starts_with('/') ? path.substr(1) : path);

    // "/settings/" gives "/settings", "/settings.html", "/settings/index.html" and "/index.html",
    // in that order. An asset that fails to decompress is passed over like a missing one.
    const std::array<std::string, 4> candidates = {"/" + name, "/" + name + ".html",
                                                   "/" + name + "/index.html", "/index.html"};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::optional<std::string> body = assets.get(candidates[i]);
        if (!body) {
            if (i + 1 < candidates.size()) {
                log::debug("shell", "asset {} not found; trying {}", candidates[i],
                           candidates[i + 1]);
            }
            continue;
        }
        ResolvedAsset resolved{candidates[i], std::move(*body), "", std::nullopt};
        // Not null here: get() found its body through the same lookup with the same key.
        const EmbeddedAsset* entry = assets.find(resolved.key);
        resolved.content_type = std::string(entry->content_type);
        // Tests the key that matched, not the requested path, so a fallback to the entry document
        // also gets a policy.
        if (resolved.key.ends_with(".html")) {
            std::vector<std::string_view> hashes = assets.csp_hashes(resolved.key);
            resolved.content_security_policy = completed_policy(policy, hashes);
        }
        return resolved;
    }
    return std::nullopt;
}

}  // namespace tolvane::context
