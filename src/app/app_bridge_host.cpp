/*
 * Sends the bridge's change notifications through the mounted events, turning an emit that returns
 * false into an error text, and answers speech readiness from the narration state.
 */
#include "app/app_bridge_host.hpp"

#include "app/mounted_events.hpp"
#include "audio_narration/narration_state.hpp"
#include "ipc/records/mcp_data_changed.hpp"

namespace tolvane::app {

TextResult<void> AppBridgeHost::emit_data_changed(const mcp_socket::McpDataChanged& change) {
    if (m_events->emit(change)) return {};
    return std::unexpected<std::string>("the mcp-data-changed event has no registered name");
}

// The raw pointer outlives the loaded shared_ptr because m_narration, set once, still owns the
// state.
bool AppBridgeHost::speech_engine_ready() {
    audio::NarrationState* state = narration();
    return state != nullptr && state->services.engines.zarozav_ready();
}

}  // namespace tolvane::app
