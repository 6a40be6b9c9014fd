#pragma once
// GET, PUT and DELETE /v1/files: an agent reads, writes and deletes a
// project's files through the same store operations as the interface. The
// file lock is held only where paragraph ids are replaced or read: a write's
// save (its markdown converted before it), a deletion's removal and checks,
// a read that returns paragraphs; a success of a write or delete then sends
// the files, narration and shots notifications, in that order, without it. An answer longer than an
// agent's MCP client reads is refused, 413 answer_too_large, a write's before it writes.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome read_file(const BridgeState& state, const BridgeRequest& request,
                      const AdmittedCall& call);
ToolOutcome write_file(const BridgeState& state, const BridgeRequest& request,
                       const AdmittedCall& call);
ToolOutcome delete_path(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
