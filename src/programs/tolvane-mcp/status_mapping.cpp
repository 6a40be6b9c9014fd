/*
 * Sorts a failed bridge answer into a UdsError, which map_error later turns into what the agent
 * sees. The body is read leniently first, then an error_code in it takes precedence over the
 * status, and the status decides only when there is none.
 */
#include "programs/tolvane-mcp/status_mapping.hpp"

#include <optional>
#include <string>

#include "infra/json/codec.hpp"

namespace tolvane::mcp {

namespace {

// The bridge's error body as the sidecar reads it; every key may be missing.
struct ErrorBody {
    std::optional<std::string> error;
    std::optional<std::string> error_code;
    std::optional<std::string> message;
    std::optional<nlohmann::json> data;
};
BOOST_DESCRIBE_STRUCT(ErrorBody, (), (error, error_code, message, data))

constexpr std::string_view UNRECOGNISED_REQUEST =
    "Tolvane Studio didn't recognize this request — it may be an older version. Update "
    "Tolvane Studio and try again.";
constexpr std::string_view TOO_LARGE =
    "The request was too large for Tolvane Studio to accept. Write the file in smaller pieces "
    "and try again.";

// Only an object counts: the codec would also read a record from an array.
ErrorBody read_error_body(std::string_view body) {
    // Text that is not JSON and an object that does not decode both end as an empty ErrorBody, so
    // a bad body never hides the status itself.
    auto value = json::parse(body);
    if (!value || !value->is_object()) return {};
    return json::from_value<ErrorBody>(*value).value_or(ErrorBody{});
}

}  // namespace

UdsError map_status(std::uint16_t status, std::string_view body) {
    if (status == 401) return UdsError::unauthorized();
    ErrorBody read = read_error_body(body);
    // The strings are copied out, not moved, because the 404 case looks at read.message again. A
    // 500 with {"error": "busy"} gives "busy"; with an empty body it gives "HTTP 500".
    std::string message = read.message ? *read.message
                          : read.error ? *read.error
                                       : "HTTP " + std::to_string(status);
    if (read.error_code) {
        // Missing data is passed as null, which map_error skips because it is not an object.
        return UdsError::app(*read.error_code, std::move(message),
                             read.data.value_or(nlohmann::json()));
    }
    switch (status) {
        case 404:
            // Only message is used here: a 404 carrying just an error key still gets the advice to
            // update.
            return UdsError::other(read.message ? *read.message
                                                : std::string(UNRECOGNISED_REQUEST));
        case 413:
            return UdsError::other(std::string(TOO_LARGE));
        case 503:
            return UdsError::unavailable();
        default:
            return UdsError::other(std::move(message));
    }
}

}  // namespace tolvane::mcp
