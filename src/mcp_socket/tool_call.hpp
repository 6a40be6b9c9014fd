#pragma once
// The frame every tool handler runs in: start time, the preamble (a refusal
// is the answer), the handler's work, then telemetry and the answer: 200 with
// the work's JSON, or the BridgeError reported by its code and answered with
// its status and ErrorBody.
//
// Threads: the request's bridge worker.

#include <expected>
#include <functional>
#include <string>

#include "infra/json/codec.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/bridge_response.hpp"
#include "mcp_socket/mcp_tool.hpp"
#include "mcp_socket/request_guards.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

// The JSON text of the success body, or the failure.
using ToolOutcome = std::expected<std::string, BridgeError>;

template <class Body>
ToolOutcome success(const Body& body) {
    return json::to_text(body);
}

BridgeResponse serve_tool_call(const BridgeState& state, const BridgeRequest& request, McpTool tool,
                               const std::function<ToolOutcome(const AdmittedCall&)>& work);

}  // namespace tolvane::mcp_socket
