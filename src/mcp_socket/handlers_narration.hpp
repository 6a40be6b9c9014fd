#pragma once
// The narration routes: GET /v1/narration (a file's narration rows, the
// project's speakers and its run's state), POST /v1/narration/jobs (starts
// the background run), DELETE /v1/narration (a file's or some paragraphs'
// audio) and POST /v1/narration/speakers (creates or changes a speaker).
// Every change sends "mcp-data-changed" with the narration domain; the run
// sends its own when it ends.
//
// Threads: a bridge worker. narrate_file and delete_narration hold file_lock
// around their disk work; get_narration and upsert_speaker take no lock.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome get_narration(const BridgeState& state, const BridgeRequest& request,
                          const AdmittedCall& call);
ToolOutcome narrate_file(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall& call);
ToolOutcome delete_narration(const BridgeState& state, const BridgeRequest& request,
                             const AdmittedCall& call);
ToolOutcome upsert_speaker(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
