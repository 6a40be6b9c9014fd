/*
 * Builds the text of the content security policy from a fixed table of directives. The table is
 * made once and shared by reference; completed_policy walks it in order, joins names and sources,
 * and adds the caller's script hashes after the configured sources of script-src.
 */
#include "shell/security_policy.hpp"

namespace tolvane::shell {
namespace {

// Ingest servers of the interface's crash reports, one per region.
constexpr std::string_view CRASH_INGEST = "https://*.ingest.crash.tolvane.app";
constexpr std::string_view CRASH_INGEST_US = "https://*.ingest.us.crash.tolvane.app";

// Directives whose sources are never completed with hashes.
constexpr std::string_view EXEMPT_FROM_COMPLETION = "style-src";

}  // namespace

const std::vector<CspDirective>& release_policy() {
    // Built on the first call and kept for the rest of the run. The entries are views of string
    // literals and constants, so they never dangle. Several sources may share one string, since a
    // space separates them in the output either way.
    static const std::vector<CspDirective> POLICY = {
        {"default-src", {"'self'"}},
        {"script-src", {"'self'"}},
        {"style-src", {"'self' 'unsafe-inline'"}},
        {"img-src", {"'self' asset: http://asset.localhost data: blob:"}},
        {"media-src", {"'self' asset: http://asset.localhost data: blob:"}},
        {"font-src", {"'self'"}},
        {"connect-src",
         {"'self'", "ipc:", "http://ipc.localhost", "asset:", "http://asset.localhost",
          "data:", "blob:", CRASH_INGEST, CRASH_INGEST_US}},
        {"worker-src", {"'self' blob:"}},
        {"child-src", {"'self' blob:"}},
        {"object-src", {"'none'"}},
        {"base-uri", {"'self'"}},
        {"form-action", {"'self'"}},
    };
    return POLICY;
}

std::string completed_policy(std::span<const std::string_view> script_hashes) {
    std::string text;
    for (const CspDirective& directive : release_policy()) {
        if (!text.empty()) text += "; ";
        text += directive.name;
        for (std::string_view source : directive.sources) {
            text += ' ';
            text += source;
        }
        if (directive.name == "script-src" && directive.name != EXEMPT_FROM_COMPLETION) {
            // With no hashes the directive keeps just its configured source.
            for (std::string_view hash : script_hashes) {
                text += ' ';
                text += hash;
            }
        }
    }
    return text;
}

}  // namespace tolvane::shell
