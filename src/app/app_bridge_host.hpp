#pragma once
// The tool bridge's view of the application: its change notifications go out
// as the typed event "mcp-data-changed", its file writes mark the project
// active through the application's DirtyTimestamps.
//
// Threads: any.

#include <memory>

#include "mcp_socket/bridge_host.hpp"

namespace tolvane::app {

struct MountedEvents;

class AppBridgeHost final : public mcp_socket::BridgeHost {
public:
    AppBridgeHost(std::shared_ptr<const MountedEvents> events,
                  std::shared_ptr<project::DirtyTimestamps> dirty)
        : m_events(std::move(events)), m_dirty(std::move(dirty)) {}

    TextResult<void> emit_data_changed(const mcp_socket::McpDataChanged& change) override;
    project::DirtyTimestamps* dirty_timestamps() override { return m_dirty.get(); }
    // The speech engine is not part of this build yet.
    bool speech_engine_ready() override { return false; }

private:
    std::shared_ptr<const MountedEvents> m_events;
    std::shared_ptr<project::DirtyTimestamps> m_dirty;
};

}  // namespace tolvane::app
