/*
 * Builds the bridge's error values and turns them into JSON answers. The factories all go through
 * with_status, which copies the views into owned strings and leaves the details absent. Details
 * can then be chained on before into_response serialises the lot.
 */
#include "mcp_socket/bridge_error.hpp"

#include <utility>

#include "infra/json/codec.hpp"

namespace tolvane::mcp_socket {

BridgeError BridgeError::with_status(std::uint16_t status, std::string_view code,
                                     std::string_view message) {
    return BridgeError{status, std::string(code), std::string(message), std::nullopt};
}

BridgeError BridgeError::bad_request(std::string_view code, std::string_view message) {
    return with_status(400, code, message);
}

BridgeError BridgeError::conflict(std::string_view code, std::string_view message) {
    return with_status(409, code, message);
}

BridgeError BridgeError::not_found(std::string_view code, std::string_view message) {
    return with_status(404, code, message);
}

BridgeError BridgeError::generic_failure() {
    return with_status(500, "studio_error", GENERIC_FAILURE_MESSAGE);
}

// Callable on an rvalue only, so it chains onto a factory call and moves the strings on.
BridgeError BridgeError::with_data(nlohmann::json details) && {
    data = std::move(details);
    return std::move(*this);
}

BridgeResponse BridgeError::into_response() const {
    return BridgeResponse::json(status, json::to_text(ErrorBody{code, code, message, data}));
}

}  // namespace tolvane::mcp_socket
