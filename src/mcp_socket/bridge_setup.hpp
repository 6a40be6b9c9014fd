#pragma once
// The tool bridge's part of the application's set-up: the
// STUDIO_MCP_ENABLED switch, and the start on the socket the sidecar shares,
// with the crash reports the user consented to and the image starters of
// the generation services (the bridge's image renders run through them).
//
// Threads: the set-up hook's. Errors: a start-up failure is logged by
// start_bridge and leaves the bridge off (null).

#include <memory>
#include <optional>
#include <string>

#include "mcp_socket/bridge_server.hpp"

namespace tolvane {
class ManagedState;
}

namespace tolvane::mcp_socket {

class BridgeHost;

inline constexpr const char* MCP_ENABLED_VARIABLE = "STUDIO_MCP_ENABLED";

// The switch's rule: exactly "true" or "1", byte for byte.
bool mcp_enabled_from(const std::optional<std::string>& value);

// The rule applied to MCP_ENABLED_VARIABLE.
bool mcp_enabled_in_environment();

// The managed `GenerationServices`, when there are any, give the image starters.
std::unique_ptr<BridgeServer> start_application_bridge(std::shared_ptr<BridgeHost> host,
                                                       bool crash_reporting, ManagedState& state);

}  // namespace tolvane::mcp_socket
