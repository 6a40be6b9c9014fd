/*
 * Starts and stops the bridge server and logs how each went. start_bridge packs the host, the
 * crash report client and the options into one BridgeState and hands it to BridgeServer::start,
 * whose error text ends in the log while the caller gets null. stop_bridge works on the server
 * that start_bridge returned.
 */
#include "mcp_socket/bridge_lifecycle.hpp"

#include "infra/log.hpp"

namespace tolvane::mcp_socket {

std::unique_ptr<BridgeServer> start_bridge(std::shared_ptr<BridgeHost> host,
                                           std::shared_ptr<CrashReportClient> crash_reports,
                                           const BridgeStartOptions& options) {
    // The values are matched by position, so their order must follow BridgeState's. The clock is
    // dereferenced here and must not be null.
    BridgeState state{std::move(host),
                      std::move(crash_reports),
                      RunRegistry(RunRegistry::DEFAULT_RETENTION, *options.clock),
                      std::make_shared<std::mutex>(),
                      options.app_dir,
                      options.clock,
                      options.shot_image_starter,
                      options.asset_reference_starter,
                      PermitPool::create(SYNTHESIS_PERMITS),
                      PermitPool::create(1),
                      options.cache_dir};
    auto server = BridgeServer::start(options.socket_path, std::move(state));
    if (!server) {
        log::write(log::Level::Error, "mcp", "uds server exited with error",
                   {{"event", "MCP_SOCKET_EXIT"}, {"error", server.error()}});
        return nullptr;
    }
    // The cap is the synthesis route's; it is reported from the start so the line stays stable.
    log::write(log::Level::Info, "mcp", "uds server bound",
               {{"path", options.socket_path.string()},
                {"event", "MCP_SOCKET_LISTENING"},
                {"concurrency_cap", 32}});
    return std::move(*server);
}

void stop_bridge(BridgeServer& server) {
    // stop() returns false once the workers have been joined, which keeps the exit line from being
    // logged twice.
    if (!server.stop()) return;
    log::write(log::Level::Info, "mcp", "uds server exited cleanly",
               {{"event", "MCP_SOCKET_EXIT"}});
}

}  // namespace tolvane::mcp_socket
