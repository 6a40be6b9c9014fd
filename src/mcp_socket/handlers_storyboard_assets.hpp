#pragma once
// /v1/storyboard/assets (GET, POST, DELETE): an agent lists the project's
// asset library (sections, assets with their versions, the style bible; each
// version's reference images and run on request), creates or changes an
// asset (asset_upsert.hpp), and deletes an asset, one of its versions or one
// reference image. An empty version or image id is refused, never widened
// into deleting more. Every change that wrote something sends one "assets"
// notification, a create that failed after the asset was made included.
//
// Threads: a bridge worker, in the frame of tool_call.hpp; every failure is a
// BridgeError the frame answers with.

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

ToolOutcome list_assets(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall& call);
ToolOutcome upsert_asset(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall& call);
ToolOutcome delete_asset(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
