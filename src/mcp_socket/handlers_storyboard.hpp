#pragma once
// /v1/storyboard/shots (GET, POST, DELETE): an agent lists a project's shots
// (one, one document's, or all; with their stills and image run on request),
// creates or changes one, and deletes one or one of its stills. Every change
// that wrote something sends one "shots" notification, a create that failed
// after the shot was made included.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome list_shots(const BridgeState& state, const BridgeRequest& request,
                       const AdmittedCall& call);
ToolOutcome upsert_shot(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall& call);
ToolOutcome delete_shot(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
