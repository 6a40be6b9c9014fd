/*
 * Builds the webview's two directive lists from constants and writes the release one out as header
 * text. Both lists come from one function, so they hold the same directives in the same order and
 * differ only in script-src and connect-src. That order is also the order of the header text. The
 * script hashes are not part of the lists: the caller supplies them when the text is made.
 */
#include "context/security_policy.hpp"

#include <algorithm>

namespace tolvane::context {
namespace {

// Ingest servers of the interface's crash reports, one per region.
constexpr std::string_view CRASH_INGEST = "https://*.ingest.crash.tolvane.app";
constexpr std::string_view CRASH_INGEST_US = "https://*.ingest.us.crash.tolvane.app";

// The development server of the interface and its live-reload socket.
constexpr std::string_view DEV_SERVER_SOCKET = "ws://localhost:1420";
constexpr std::string_view DEV_SERVER = "http://localhost:1420";

// Seven local sources and the two crash hosts are listed either way, so release has 9 entries and
// development 11.
std::vector<std::string> connect_sources(bool development) {
    std::vector<std::string> sources = {
        "'self'", "ipc:", "http://ipc.localhost", "asset:", "http://asset.localhost",
        "data:",  "blob:"};
    if (development) {
        sources.emplace_back(DEV_SERVER_SOCKET);
        sources.emplace_back(DEV_SERVER);
    }
    sources.emplace_back(CRASH_INGEST);
    sources.emplace_back(CRASH_INGEST_US);
    return sources;
}

// One string may hold several sources, as "'self' blob:" does: the writer puts a space between
// strings, so the text comes out the same as with one source each.
std::vector<CspDirective> directives(bool development) {
    return {
        {"default-src", {"'self'"}},
        {"script-src", {development ? "'self' 'unsafe-inline' 'unsafe-eval'" : "'self'"}},
        {"style-src", {"'self' 'unsafe-inline'"}},
        {"img-src", {"'self' asset: http://asset.localhost data: blob:"}},
        {"media-src", {"'self' asset: http://asset.localhost data: blob:"}},
        {"font-src", {"'self'"}},
        {"connect-src", connect_sources(development)},
        {"worker-src", {"'self' blob:"}},
        {"child-src", {"'self' blob:"}},
        {"object-src", {"'none'"}},
        {"base-uri", {"'self'"}},
        {"form-action", {"'self'"}},
    };
}

}  // namespace

SecurityPolicy security_policy() {
    return SecurityPolicy{
        .release = directives(false),
        .development = directives(true),
        .exempt_from_completion = {"style-src"},
        .asset_protocol_scope = {.allow = {"$HOME/tolvane/studio/**"},
                                 .deny = {},
                                 .require_literal_leading_dot = false},
        .freeze_prototype = false,
    };
}

std::string completed_policy(const SecurityPolicy& policy,
                             std::span<const std::string_view> script_hashes) {
    std::string text;
    for (const CspDirective& directive : policy.release) {
        // The text is empty only before the first directive, so no separator leads or trails:
        // "default-src 'self'; script-src 'self'; ...".
        if (!text.empty()) text += "; ";
        text += directive.name;
        for (const std::string& source : directive.sources) {
            text += ' ';
            text += source;
        }
        const bool exempt = std::ranges::find(policy.exempt_from_completion, directive.name) !=
                            policy.exempt_from_completion.end();
        if (directive.name == "script-src" && !exempt) {
            // Hashes are copied as given, so each must already be in policy syntax, single quotes
            // included.
            for (std::string_view hash : script_hashes) {
                text += ' ';
                text += hash;
            }
        }
    }
    return text;
}

}  // namespace tolvane::context
