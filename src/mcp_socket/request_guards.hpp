#pragma once
// The guards every tool route runs, in this order: a fresh session id, the
// client headers, the signed-in check; then (in the handler) a held body or
// query rejection, then the project lookup.
//
// Threads: any bridge worker; no lock is taken. The token file is read afresh
// on every call.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/bridge_response.hpp"
#include "mcp_socket/request_records.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "project/project.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

inline constexpr std::string_view SIGNED_OUT_MESSAGE = "Signed out; request refused.";
inline constexpr std::size_t BODY_LIMIT_BYTES = 8388608;

struct ClientInfo {
    std::optional<std::string> name;
    std::optional<std::string> version;
};

// A value counts only when every byte is a tab or lies in 0x20-0x7E.
ClientInfo read_client_headers(const BridgeRequest& request);

struct AdmittedCall {
    CallContext context;
    std::string user_id;
};

struct SignedOutCall {
    std::string session_id;
    // 401 with an empty body and no content type.
    BridgeResponse response;
};

// The call's context and the signed-in account's id, or the finished refusal,
// reported as "not_signed_in". Stored tokens count whatever their expiry;
// unreadable ones count as none.
std::expected<AdmittedCall, SignedOutCall> begin_bridge_call(const BridgeState& state,
                                                             const BridgeRequest& request,
                                                             McpTool tool);

// 413 request_too_large: "That request is too large for Tolvane Studio to
// accept. " and what the agent should send instead, with {"limit_bytes"}.
BridgeError request_too_large_error(std::string_view advice, std::size_t limit_bytes);
// The same for a route whose real limit is one of characters, which its body
// limit only backs: {"limit_characters"} instead, so the agent is told the
// limit it can keep to.
BridgeError text_too_large_error(std::string_view advice, std::size_t limit_characters);

// request_too_large_error for a body past BODY_LIMIT_BYTES, or 400
// invalid_input with the usage text.
BridgeError bridge_error_from_json_rejection(BodyRejection rejection, std::string_view usage);

BridgeError project_not_found_error(std::string_view project_id);
// The project of an id that is one plain path component and has a project.json.
std::expected<project::Project, BridgeError> resolve_project(std::string_view project_id);

}  // namespace tolvane::mcp_socket
