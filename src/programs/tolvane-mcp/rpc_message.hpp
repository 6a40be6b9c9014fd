#pragma once
// One line of the host's input read as a JSON-RPC 2.0 message.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "programs/tolvane-mcp/mcp_error.hpp"

namespace tolvane::mcp {

struct RpcMessage {
    enum class Kind {
        Request,       // method and id
        Notification,  // method, no id
        Response,      // id with result or error
        Skipped,       // not JSON-RPC, no id, and a method that is none of ours: reading goes on
        Unparsable,    // not JSON (-32700); `reason` says why
        Invalid,       // JSON but no JSON-RPC message (-32600); `reason` says why
        BadParams,     // a request whose params cannot be read (-32602); `reason` says why
    };

    Kind kind = Kind::Unparsable;
    // Requests and responses; for Invalid, the line's id when it is a usable
    // one, else null, as the error answer names it; for BadParams, the id.
    nlohmann::json id;
    std::string method;
    nlohmann::json params;  // null when absent
    std::string reason;
};

// A carriage return before the line feed has already been dropped or is
// dropped here. A line of valid JSON syntax that the reader still refuses (a
// number out of range, a repeated key) is read again for its id, jsonrpc and
// method alone, so that its error names the request it answers.
RpcMessage read_rpc_message(std::string_view line);

// Whether the message is a line the session answers with refusal_of.
bool is_refused(const RpcMessage& message);
// The JSON-RPC error of an Unparsable, Invalid or BadParams line.
McpError refusal_of(const RpcMessage& message);

// One answer line (without the line feed), keys in byte order; `result` is
// compact JSON with keys in byte order and goes in as it is.
std::string rpc_result_line(const nlohmann::json& id, std::string_view result);
std::string rpc_error_line(const nlohmann::json& id, const nlohmann::json& error);

}  // namespace tolvane::mcp
