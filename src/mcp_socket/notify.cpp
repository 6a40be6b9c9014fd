/*
 * Passes a change notice for one project and domain to the host, and turns a failed emit into a
 * debug log entry, so callers get no result to check.
 */
#include "mcp_socket/notify.hpp"

#include "infra/log.hpp"
#include "mcp_socket/bridge_host.hpp"

namespace tolvane::mcp_socket {

void notify_data_changed(BridgeHost& host, std::string_view project_id, McpDataDomain domain) {
    if (auto sent = host.emit_data_changed(McpDataChanged{std::string(project_id), domain});
        !sent) {
        log::write(log::Level::Debug, "mcp", "could not notify the webview of a bridge mutation",
                   {{"event", "MCP_DATA_CHANGED_EMIT_FAILED"}, {"error", sent.error()}});
    }
}

}  // namespace tolvane::mcp_socket
