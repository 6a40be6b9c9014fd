#pragma once
// The background narration run of a file: it waits for the one narration
// permit, narrates its items one after another through the interface's
// paragraph narration (a failure is recorded on the row and the run goes
// on), reconciles the file's rows with its paragraphs under file_lock, tells
// the interface that narration changed, and ends the run entry it holds:
// failed with the first paragraph failure's classification, else succeeded.
//
// Log events (target "mcp"): MCP_NARRATION_ROW_CHECK_FAILED,
// MCP_NARRATION_PARAGRAPH_VANISHED, MCP_NARRATION_PARAGRAPH_FAILED,
// MCP_NARRATION_RECONCILE_FAILED, MCP_NARRATION_RECONCILE_SKIPPED,
// MCP_NARRATION_FINISHED.
//
// Threads: the run has a thread of its own, detached: it blocks for its
// whole length (the permit, then the engines), which would starve a shared
// pool. It holds shared parts of the bridge state only, never the state.

#include <string>
#include <vector>

#include "mcp_socket/narration_queue.hpp"
#include "mcp_socket/run_registry.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

struct NarrationRunRequest {
    std::string project_id;
    // As resolve_narration_file normalised it.
    std::string file_path;
    std::string speaker_id;
    std::vector<NarrationWorkItem> items;
};

// The clock narration stamps its rows with: the narration services' own, else the bridge's.
const Clock& narration_clock(const BridgeState& state);

// Returns at once; `guard` is the file's running narration entry. The caller
// holds file_lock and releases it afterwards (the run needs it at its end).
void spawn_narration_job(const BridgeState& state, RunGuard guard, NarrationRunRequest request);

}  // namespace tolvane::mcp_socket
