#pragma once
// A JSON-RPC error as the session answers it: code, message and, when there
// is one, a data object.

#include <nlohmann/json.hpp>
#include <string>

namespace tolvane::mcp {

inline constexpr int PARSE_ERROR = -32700;
inline constexpr int INVALID_REQUEST = -32600;
inline constexpr int METHOD_NOT_FOUND = -32601;
inline constexpr int INVALID_PARAMS = -32602;
inline constexpr int INTERNAL_ERROR = -32603;
inline constexpr int RESOURCE_NOT_FOUND = -32002;

struct McpError {
    int code = INTERNAL_ERROR;
    std::string message;
    nlohmann::json data;  // null: no data member

    nlohmann::json to_json() const;
};

}  // namespace tolvane::mcp
