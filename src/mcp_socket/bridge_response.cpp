/*
 * Finds a request header by scanning the list in order; the returned view points into the
 * request's own strings.
 */
#include "mcp_socket/bridge_response.hpp"

#include "infra/ascii.hpp"

namespace tolvane::mcp_socket {

std::optional<std::string_view> BridgeRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (ascii_equal_ignoring_case(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace tolvane::mcp_socket
