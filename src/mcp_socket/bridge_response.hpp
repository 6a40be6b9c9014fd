#pragma once
// What the bridge's routes take and give, kept free of the HTTP library so that
// handlers and their tests never see it: one request with its head and body,
// one answer with its status, content type and body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::mcp_socket {

struct BridgeRequest {
    std::string method;  // "GET", "PUT", ...
    std::string path;    // the target before "?"
    std::string query;   // the target after "?", empty without one
    // In the order received; names as sent (lookups ignore letter case).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The body was longer than the route's limit and was not read.
    bool body_too_large = false;

    // The first header of that name, any letter case.
    std::optional<std::string_view> header(std::string_view name) const;
};

struct BridgeResponse {
    std::uint16_t status = 200;
    // Empty: no Content-Type header at all.
    std::string content_type;
    std::string body;

    static BridgeResponse json(std::uint16_t status, std::string body) {
        return {status, "application/json", std::move(body)};
    }
    static BridgeResponse empty(std::uint16_t status) { return {status, {}, {}}; }
};

}  // namespace tolvane::mcp_socket
