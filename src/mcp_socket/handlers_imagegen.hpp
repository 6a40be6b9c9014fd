#pragma once
// POST /v1/imagegen/shot and /v1/imagegen/asset-reference: an agent starts
// rendering a still for a shot with its own prompt, or a reference image for
// an asset version from its visual reference prompt or an override (either
// optionally behind the project's style bible; a cover gets a cover prompt
// sized to the bible's aspect). The checks run first, a blank effective
// prompt and a size outside 64..4096 among them, so a refused request
// renders nothing and leaves the target's run entry as it was. An accepted
// one registers the target's run, queues it on the image lane and answers
// within about two seconds with the row its render inserted, or null while
// the run waits; the agent polls the matching listing. The run itself
// notifies when it ends.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome generate_shot_image(const BridgeState& state, const BridgeRequest& request,
                                const AdmittedCall& call);
ToolOutcome generate_asset_reference(const BridgeState& state, const BridgeRequest& request,
                                     const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
