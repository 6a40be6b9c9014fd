#pragma once
// The content security policy of the interface's HTML documents and the
// other switches of the webview's security. The release directives are sent
// with "script-src" completed by the hashes of the embedded scripts; the
// development directives apply only when the interface comes from the
// development server. Directives listed as exempt ("style-src") are sent as
// configured: a hash there would make the webview ignore 'unsafe-inline', on
// which the document's pre-paint style and the styles the interface's
// libraries insert depend.
//
// Threads: plain values; any thread.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::context {

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;  // written out separated by single spaces
};

// Paths the asset protocol may serve: "$HOME" is the home folder, "**" any
// number of components, and a leading "." of a component is matched by the
// wildcards like any other character.
struct AssetProtocolScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    bool require_literal_leading_dot = false;
};

struct SecurityPolicy {
    std::vector<CspDirective> release;
    std::vector<CspDirective> development;
    std::vector<std::string> exempt_from_completion;
    AssetProtocolScope asset_protocol_scope;
    bool freeze_prototype = false;
};

// Twelve directives each way, the "tolvane/studio" data folder in scope,
// "style-src" exempt, prototypes not frozen.
SecurityPolicy security_policy();

// The release directives as the header text, "name sources; name sources;
// ...", with the hashes appended to "script-src" unless it is exempt.
std::string completed_policy(const SecurityPolicy& policy,
                             std::span<const std::string_view> script_hashes);

}  // namespace tolvane::context
