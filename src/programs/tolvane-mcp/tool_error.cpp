/*
 * Gives the agent a JSON-RPC error for a failed bridge call, with a sentence to act on and an
 * error_code to branch on. Known conditions get fixed texts through internal, application errors
 * keep their own, and the rest falls to the last line.
 */
#include "programs/tolvane-mcp/tool_error.hpp"

namespace tolvane::mcp {

namespace {

McpError internal(std::string message, std::string_view code) {
    return {INTERNAL_ERROR, std::move(message), {{"error_code", code}}};
}

}  // namespace

McpError map_error(UdsError error) {
    switch (error.kind) {
        case UdsError::Kind::NotRunning:
            // Linux has no "open -a": say what the user does on this desktop.
            return internal(
                "Tolvane Studio is not running. Start it from your desktop's application menu, "
                "then try again.",
                "not_running");
        case UdsError::Kind::Unauthorized:
            return internal("Sign in to Tolvane Studio, then try again.", "not_signed_in");
        case UdsError::Kind::Unavailable:
            return internal("TTS engine is still loading in Tolvane Studio. Try again in a moment.",
                            "engine_unavailable");
        case UdsError::Kind::App: {
            nlohmann::json data = nlohmann::json::object();
            if (error.details.is_object()) {
                // The bridge's own code must win over one inside details: {"id": "x",
                // "error_code": "a"} with code "b" becomes {"id": "x", "error_code": "b"}.
                for (auto& [key, value] : error.details.items()) {
                    if (key != "error_code") data[key] = value;
                }
            }
            data["error_code"] = error.error_code;
            return {INTERNAL_ERROR, std::move(error.message), std::move(data)};
        }
        case UdsError::Kind::Other:
            break;
    }
    // A Kind added without a case of its own also ends up here.
    return internal("Tolvane MCP error: " + error.message, "internal");
}

}  // namespace tolvane::mcp
