#pragma once
// /v1/storyboard/assets (GET, POST, DELETE): an agent lists the project's
// asset library (sections, assets with their versions, the style bible; each
// version's reference images and run on request), creates or changes an
// asset (asset_upsert.hpp), and deletes an asset, one of its versions or one
// reference image. An empty version or image id is refused, never widened
// into deleting more. Every change that wrote something sends one "assets"
// notification, a create that failed after the asset was made included.
//
// Threads: a bridge worker; never fails (every failure is an answer).

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

BridgeResponse list_assets(const BridgeState& state, const BridgeRequest& request);
BridgeResponse upsert_asset(const BridgeState& state, const BridgeRequest& request);
BridgeResponse delete_asset(const BridgeState& state, const BridgeRequest& request);

}  // namespace tolvane::mcp_socket
