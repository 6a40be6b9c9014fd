#pragma once
// What the agent receives when a tool's bridge request fails: always -32603,
// with data.error_code to branch on.

#include "programs/tolvane-mcp/mcp_error.hpp"
#include "programs/tolvane-mcp/uds_error.hpp"

namespace tolvane::mcp {

// NotRunning, Unauthorized and Unavailable get the sidecar's own sentences and
// codes; App passes the bridge's message and code on with every member of an
// object `details` except "error_code"; Other is "Tolvane MCP error: {message}"
// with "internal". Never fails.
McpError map_error(UdsError error);

}  // namespace tolvane::mcp

#include <expected>

namespace tolvane::mcp {

// A bridge call's outcome as a tool body returns it.
template <class R>
std::expected<R, McpError> mapped(std::expected<R, UdsError> outcome) {
    if (!outcome) return std::unexpected(map_error(std::move(outcome).error()));
    return std::move(*outcome);
}

}  // namespace tolvane::mcp
