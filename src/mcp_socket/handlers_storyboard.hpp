#pragma once
// /v1/storyboard/shots (GET, POST, DELETE): an agent lists a project's shots
// (one, one document's, or all; with their stills and image run on request),
// creates or changes one, and deletes one or one of its stills. Every change
// that wrote something sends one "shots" notification, a create that failed
// after the shot was made included.
//
// Threads: a bridge worker; never fails (every failure is an answer).

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

BridgeResponse list_shots(const BridgeState& state, const BridgeRequest& request);
BridgeResponse upsert_shot(const BridgeState& state, const BridgeRequest& request);
BridgeResponse delete_shot(const BridgeState& state, const BridgeRequest& request);

}  // namespace tolvane::mcp_socket
