#pragma once
// The payload of the typed event "mcp-data-changed". The tool bridge, which
// sends it, owns the record; the interface's event list names it from here.

#include "mcp_socket/data_changed.hpp"

namespace tolvane::ipc {

using mcp_socket::McpDataChanged;
using mcp_socket::McpDataDomain;

}  // namespace tolvane::ipc
