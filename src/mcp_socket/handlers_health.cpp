/*
 * Answers the health check and the voice listing from state already at hand. healthz returns a
 * finished response rather than a ToolOutcome, so it admits the call, logs and records the metrics
 * itself, while list_voices only copies the compiled-in table.
 */
#include "mcp_socket/handlers_health.hpp"

#include "infra/log.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/health_records.hpp"

namespace tolvane::mcp_socket {

BridgeResponse healthz(const BridgeState& state, const BridgeRequest& request) {
    const Clock::Instant started = state.clock->monotonic_now();
    auto admitted = begin_bridge_call(state, request, McpTool::GetHealth);
    if (!admitted) {
        // The refusal carries both a session id and a ready response; the id is logged first
        // because the response is then moved out.
        log::write(log::Level::Info, "mcp", "healthz signed-out",
                   {{"event", "MCP_HEALTHZ_401"}, {"mcp_session_id", admitted.error().session_id}});
        return std::move(admitted.error().response);
    }
    // Readiness is only reported: the answer stays 200 with "ok" when this is false.
    const bool engine_ready = state.host->speech_engine_ready();
    log::write(log::Level::Info, "mcp", "healthz ok",
               {{"event", "MCP_HEALTHZ_OK"},
                {"mcp_session_id", admitted->context.session_id},
                {"engine_ready", engine_ready}});
    // A refused call returned earlier, so it records no metrics here.
    record_tool_call(*state.crash_reports, admitted->context,
                     ToolCallMetrics{.duration = state.clock->monotonic_now() - started});
    return BridgeResponse::json(
        200, json::to_text(wire::HealthResponse{
                 "ok",
                 std::move(admitted->user_id),
                 admitted->context.session_id,
                 std::string(DEFAULT_VOICE),
                 engine_ready,
                 {"tts", "projects", "files", "narration", "storyboard", "imagegen"}}));
}

ToolOutcome list_voices(const BridgeState&, const BridgeRequest&, const AdmittedCall&) {
    wire::VoicesResponse voices;
    for (std::string_view voice : STANDARD_VOICES) voices.voices.emplace_back(voice);
    return success(voices);
}

}  // namespace tolvane::mcp_socket
