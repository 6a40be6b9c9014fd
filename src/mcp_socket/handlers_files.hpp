#pragma once
// GET, PUT and DELETE /v1/files: an agent reads, writes and deletes a
// project's files through the same store operations as the interface. Writes
// and deletes, and reads that return paragraphs, hold the file lock; a
// success of a write or delete sends the files, narration and shots
// notifications, in that order.
//
// Threads: a bridge worker; never fails (every failure is an answer).

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

BridgeResponse read_file(const BridgeState& state, const BridgeRequest& request);
BridgeResponse write_file(const BridgeState& state, const BridgeRequest& request);
BridgeResponse delete_path(const BridgeState& state, const BridgeRequest& request);

}  // namespace tolvane::mcp_socket
