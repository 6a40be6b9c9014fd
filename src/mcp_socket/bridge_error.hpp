#pragma once
// BridgeError: every refusal or failure of a bridge route, answered as the
// JSON body ErrorBody {"error", "error_code", "message", "data"?} with its
// status. The messages are read by agents and are part of the interface.
//
// Never fails; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <type_traits>

#include <boost/describe/class.hpp>
#include <nlohmann/json.hpp>

#include "infra/json/options.hpp"
#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

inline constexpr std::string_view GENERIC_FAILURE_MESSAGE =
    "Tolvane Studio could not complete the request. Try again, and restart Tolvane Studio if the "
    "problem persists.";
inline constexpr std::string_view NOT_FOUND_MESSAGE =
    "The requested item was not found in Tolvane Studio. Check the id against the matching list "
    "tool and try again.";
inline constexpr std::string_view BUSY_MESSAGE =
    "Tolvane Studio's project database is briefly busy. Try again in a few seconds.";

// The wire form of a BridgeError; the code is written twice by design.
struct ErrorBody {
    std::string error;
    std::string error_code;
    std::string message;
    std::optional<nlohmann::json> data;
};
BOOST_DESCRIBE_STRUCT(ErrorBody, (), (error, error_code, message, data))

constexpr auto json_record(std::type_identity<ErrorBody>) {
    return json::record({}, json::field("data", json::Flag::SkipIfAbsent));
}

struct BridgeError {
    std::uint16_t status = 500;
    std::string code;
    std::string message;
    // A details object such as {"project_id"}; left out of the body when absent.
    std::optional<nlohmann::json> data;

    static BridgeError with_status(std::uint16_t status, std::string_view code,
                                   std::string_view message);
    static BridgeError bad_request(std::string_view code, std::string_view message);
    static BridgeError conflict(std::string_view code, std::string_view message);
    static BridgeError not_found(std::string_view code, std::string_view message);
    // 500 studio_error with the generic text.
    static BridgeError generic_failure();

    // Replaces any earlier details.
    BridgeError with_data(nlohmann::json details) &&;

    // The status with the ErrorBody as "application/json".
    BridgeResponse into_response() const;
};

}  // namespace tolvane::mcp_socket
