/*
 * Builds the JSON-RPC error object, leaving out "data" when it is null.
 */
#include "programs/tolvane-mcp/mcp_error.hpp"

namespace tolvane::mcp {

nlohmann::json McpError::to_json() const {
    nlohmann::json out = {{"code", code}, {"message", message}};
    if (!data.is_null()) out["data"] = data;
    return out;
}

}  // namespace tolvane::mcp
