/*
 * Wraps a tool's work with admission, timing and telemetry, and turns its outcome into the
 * response.
 */
#include "mcp_socket/tool_call.hpp"

#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/tool_telemetry.hpp"

namespace tolvane::mcp_socket {

BridgeResponse serve_tool_call(const BridgeState& state, const BridgeRequest& request, McpTool tool,
                               const std::function<ToolOutcome(const AdmittedCall&)>& work) {
    // Taken before the preamble, so the recorded duration includes admission.
    const Clock::Instant started = state.clock->monotonic_now();
    auto admitted = begin_bridge_call(state, request, tool);
    // A refused call ends here: the work does not run and this function records nothing.
    if (!admitted) return std::move(admitted.error().response);
    ToolOutcome outcome = work(*admitted);
    if (!outcome) {
        const BridgeError& error = outcome.error();
        // The code also serves as user message and event text, so the report carries no other
        // detail of the error.
        report_tool_failure(*state.crash_reports, admitted->context, error.code, error.code,
                            error.code);
        return error.into_response();
    }
    record_tool_call(*state.crash_reports, admitted->context,
                     ToolCallMetrics{.duration = state.clock->monotonic_now() - started});
    return BridgeResponse::json(200, std::move(*outcome));
}

}  // namespace tolvane::mcp_socket
