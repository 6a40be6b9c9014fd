#pragma once
// The answer to each request method once the session is serving.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "programs/tolvane-mcp/mcp_error.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"

namespace tolvane::mcp {

// The result as compact JSON with keys in byte order, or the JSON-RPC error:
// -32601 (message: the method) for a method it does not serve, -32602 for
// params of the wrong form and the tool call's own refusals, -32002 for an
// unknown resource. A tool call runs its body here, on the calling thread,
// and may take as long as its bridge request.
std::expected<std::string, McpError> answer_request(const Sidecar& sidecar, std::string_view method,
                                                    const nlohmann::json& params);

}  // namespace tolvane::mcp
