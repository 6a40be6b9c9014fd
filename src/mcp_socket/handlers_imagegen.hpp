#pragma once
// POST /v1/imagegen/shot: an agent starts rendering a still for a shot with
// its own prompt (optionally behind the project's style bible). The checks
// run first, a blank prompt and a size outside 64..4096 among them, so a
// refused request renders nothing and leaves the shot's run entry as it was.
// An accepted one registers the shot's run, queues it on the image lane and
// answers within about two seconds with the row its render inserted, or null
// while the run waits; the agent polls the shot listing. The run itself
// notifies when it ends.
//
// Threads: a bridge worker; never fails (every failure is an answer).

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

BridgeResponse generate_shot_image(const BridgeState& state, const BridgeRequest& request);

}  // namespace tolvane::mcp_socket
