/*
 * Reads the environment switch and starts the bridge from the application's managed state; the
 * start does not consult the switch itself, so a caller that honours it asks first.
 */
#include "mcp_socket/bridge_setup.hpp"

#include "imagegen/bridge_starters.hpp"
#include "infra/environment.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "mcp_socket/bridge_lifecycle.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "mcp_wire/mcp_socket_path.hpp"

namespace tolvane::mcp_socket {

bool mcp_enabled_from(const std::optional<std::string>& value) {
    // An unset variable, "TRUE", "yes" or "1 " with a trailing space all leave the bridge off.
    return value && (*value == "true" || *value == "1");
}

bool mcp_enabled_in_environment() {
    return mcp_enabled_from(env_text(MCP_ENABLED_VARIABLE));
}

std::unique_ptr<BridgeServer> start_application_bridge(std::shared_ptr<BridgeHost> host,
                                                       bool crash_reporting, ManagedState& state) {
    auto crash_reports = make_crash_report_client(crash_reporting);
    BridgeStartOptions options{.socket_path = mcp_wire::mcp_socket_path(),
                               .app_dir = paths::app_data_dir()};
    // Without managed services both starters stay empty and the bridge is started all the same.
    if (auto* services = state.get<imagegen::GenerationServices>()) {
        options.shot_image_starter = imagegen::shot_image_starter(*services);
        options.asset_reference_starter = imagegen::asset_reference_starter(*services);
    }
    return start_bridge(std::move(host), crash_reports, options);
}

}  // namespace tolvane::mcp_socket
