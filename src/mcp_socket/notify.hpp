#pragma once
// Tells the web interface that a tool call changed a slice of a project. A
// failed emit is logged at DEBUG and never fails the call.
//
// Threads: any.

#include <string_view>

#include "mcp_socket/data_changed.hpp"

namespace tolvane::mcp_socket {

class BridgeHost;

void notify_data_changed(BridgeHost& host, std::string_view project_id, McpDataDomain domain);

}  // namespace tolvane::mcp_socket
