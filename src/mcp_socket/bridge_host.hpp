#pragma once
// What the bridge needs of the application that runs it. The application
// implements it over its managed states; the windowless test host over fakes.
//
// Threads: every member may be called from any bridge worker.

#include <memory>
#include <string>

#include "infra/result.hpp"
#include "mcp_socket/data_changed.hpp"

namespace tolvane::project {
class DirtyTimestamps;
}

namespace tolvane::audio {
struct NarrationState;
}

namespace tolvane::mcp_socket {

class BridgeHost {
public:
    virtual ~BridgeHost() = default;
    // Sends "mcp-data-changed" to every window; the error text says why it could not.
    virtual TextResult<void> emit_data_changed(const McpDataChanged& change) = 0;
    // The project activity tracker, or null when the application manages none.
    virtual project::DirtyTimestamps* dirty_timestamps() = 0;
    // Whether the speech engine is loaded and ready.
    virtual bool speech_engine_ready() = 0;
    // The interface's narration (engines, effects, paragraph locks), or null
    // in an application without speech, whose syntheses and narration runs
    // then fail. It lives as long as the application.
    virtual audio::NarrationState* narration() = 0;
};

}  // namespace tolvane::mcp_socket
