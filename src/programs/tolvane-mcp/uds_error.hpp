#pragma once
// The bridge client's one error type: every way a tool's request to the
// application can fail. tool_error.hpp turns it into what the agent sees.

#include <nlohmann/json.hpp>
#include <string>

namespace tolvane::mcp {

struct UdsError {
    enum class Kind {
        NotRunning,    // the socket file could not be examined; nothing was dialled
        Unauthorized,  // the bridge answered 401
        Unavailable,   // 503 without an error code in the body
        App,           // the bridge's error body carried an error code
        Other,         // transport, time-out, encoding, decoding, unrecognised statuses
    };

    Kind kind = Kind::Other;
    std::string error_code;  // App only
    std::string message;     // App and Other
    nlohmann::json details;  // App only: the body's data, null when absent

    static UdsError not_running() { return {Kind::NotRunning, {}, {}, {}}; }
    static UdsError unauthorized() { return {Kind::Unauthorized, {}, {}, {}}; }
    static UdsError unavailable() { return {Kind::Unavailable, {}, {}, {}}; }
    static UdsError app(std::string code, std::string text, nlohmann::json data) {
        return {Kind::App, std::move(code), std::move(text), std::move(data)};
    }
    static UdsError other(std::string text) { return {Kind::Other, {}, std::move(text), {}}; }
};

}  // namespace tolvane::mcp
