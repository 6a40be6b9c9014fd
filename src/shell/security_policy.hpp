#pragma once
// The content security policy of the interface's HTML documents: the release
// directives, with "script-src" completed by the hashes of the embedded
// scripts. "style-src" is sent as configured: a hash there would make the
// webview ignore 'unsafe-inline', on which the document's pre-paint style and
// the styles the interface's libraries insert depend.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::shell {

struct CspDirective {
    std::string_view name;
    std::vector<std::string_view> sources;
};

// The twelve release directives, in the order they are written out.
const std::vector<CspDirective>& release_policy();

// "name sources; name sources; ...", with the hashes appended to "script-src".
std::string completed_policy(std::span<const std::string_view> script_hashes);

}  // namespace tolvane::shell
