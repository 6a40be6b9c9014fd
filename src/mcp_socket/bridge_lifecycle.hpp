#pragma once
// The bridge's life in the application: started once by the set-up hook when
// STUDIO_MCP_ENABLED allows it, stopped by the exit handling. A start-up
// failure leaves the bridge off until the next start and touches nothing
// else; it is logged, never retried.
//
// Log events (target "mcp"): INFO "uds server bound" (event
// MCP_SOCKET_LISTENING) when listening; at the end INFO "uds server exited
// cleanly" or ERROR "uds server exited with error" (event MCP_SOCKET_EXIT).
//
// Threads: the owning thread (the event loop in the application).

#include <filesystem>
#include <memory>
#include <optional>

#include "imagegen/bridge_starters.hpp"
#include "infra/paths.hpp"
#include "mcp_socket/bridge_server.hpp"

namespace tolvane::mcp_socket {

class BridgeHost;
class CrashReportClient;

struct BridgeStartOptions {
    std::filesystem::path socket_path;
    // Where the signed-in check reads the stored tokens.
    std::filesystem::path app_dir;
    const Clock* clock = &system_clock();
    // What the image routes start their renders with; empty ones leave them without.
    imagegen::ShotImageStarter shot_image_starter;
    imagegen::AssetReferenceStarter asset_reference_starter;
    std::optional<std::filesystem::path> cache_dir = paths::app_cache_dir();
};

// The running server, or null when a start-up step failed (logged).
std::unique_ptr<BridgeServer> start_bridge(std::shared_ptr<BridgeHost> host,
                                           std::shared_ptr<CrashReportClient> crash_reports,
                                           const BridgeStartOptions& options);

// Stops and logs the exit, once; later calls do nothing.
void stop_bridge(BridgeServer& server);

}  // namespace tolvane::mcp_socket
