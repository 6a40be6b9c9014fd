#pragma once
// The route table: exact paths (no parameters, no trailing-slash variants,
// the query ignored), one handler per method. A path the table does not hold
// answers a bare 404, a known path with another method a bare 405; neither
// carries an ErrorBody. A sidecar newer than the application reads the bare
// 404 of a route the application does not have as "the application is older".
//
// Most routes answer before their handler returns; a deferred route (the
// synthesis) hands its answer over later from another thread, so a long job
// holds no thread of the bridge while it runs.
//
// Threads: any; the table is fixed.

#include <cstddef>
#include <functional>
#include <string_view>

#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

// What the server's own limit is for paths that set none.
inline constexpr std::size_t DEFAULT_BODY_LIMIT_BYTES = 2 * 1024 * 1024;

// The body limit of the path: 8388608 bytes from /v1/projects on, the default elsewhere.
std::size_t body_limit_for(std::string_view path);

// Takes a request's answer to its connection; called exactly once, from any thread.
using Reply = std::function<void(BridgeResponse)>;

void dispatch_request(const BridgeState& state, BridgeRequest request, Reply reply);

}  // namespace tolvane::mcp_socket
