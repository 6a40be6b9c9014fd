#pragma once
// Which embedded file answers a request to the application's origin. The
// path loses one trailing "/" and is percent-decoded; a name that is not in
// the table is tried as name + ".html", name + "/index.html", then the entry
// document, so every client-side route gets the interface and its router
// decides. HTML documents come with the completed security policy.
//
// Errors: nullopt only when even "/index.html" is missing. Threads: any.

#include <optional>
#include <string>
#include <string_view>

#include "context/frontend_assets.hpp"
#include "context/security_policy.hpp"

namespace tolvane::context {

struct ResolvedAsset {
    std::string key;  // "/index.html"
    std::string body;
    std::string content_type;
    std::optional<std::string> content_security_policy;  // HTML documents only
};

std::optional<ResolvedAsset> resolve_asset(const FrontendAssets& assets,
                                           const SecurityPolicy& policy,
                                           std::string_view request_path);

}  // namespace tolvane::context
