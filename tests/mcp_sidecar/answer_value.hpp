#pragma once
// The answer the session would write for a request, read back as a value, for
// tests that look into it.

#include <expected>
#include <nlohmann/json.hpp>
#include <string_view>

#include "programs/tolvane-mcp/request_dispatch.hpp"

namespace tolvane::testing {

inline std::expected<nlohmann::json, mcp::McpError> answer_value(const mcp::Sidecar& sidecar,
                                                                 std::string_view method,
                                                                 const nlohmann::json& params) {
    auto answer = mcp::answer_request(sidecar, method, params);
    if (!answer) return std::unexpected(std::move(answer).error());
    return nlohmann::json::parse(*answer);
}

}  // namespace tolvane::testing
