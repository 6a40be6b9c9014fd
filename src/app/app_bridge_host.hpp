#pragma once
// The tool bridge's view of the application: its change notifications go out
// as the typed event "mcp-data-changed", its file writes mark the project
// active through the application's DirtyTimestamps, its syntheses and
// narration runs use the narration state the interface commands use, handed
// in once the set-up hook has built it (the bridge starts before the speech
// engines are set up; until then they answer as an application without speech).
//
// Threads: any.

#include <atomic>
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
    bool speech_engine_ready() override;
    audio::NarrationState* narration() override { return m_narration.load().get(); }
    // Once, from the set-up hook; requests may read it meanwhile.
    void set_narration(std::shared_ptr<audio::NarrationState> narration) {
        m_narration.store(std::move(narration));
    }

private:
    std::shared_ptr<const MountedEvents> m_events;
    std::shared_ptr<project::DirtyTimestamps> m_dirty;
    std::atomic<std::shared_ptr<audio::NarrationState>> m_narration;
};

}  // namespace tolvane::app
