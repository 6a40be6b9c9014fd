#pragma once
// How the bridge's routes read their requests: JSON bodies (snake_case keys, unknown
// keys skipped, a repeated key refused, null meaning "not given" for optional
// members, nothing but white space after the value, 127 levels of nesting at
// most, an array read by position) and GET queries (query_string.hpp).
// Checks of values (an empty name, a path that leaves the project) are the
// handlers', after decoding.

#include <expected>
#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "infra/json/codec.hpp"
#include "mcp_socket/bridge_response.hpp"

namespace tolvane::mcp_socket {

// The read_file tool's argument is a flag that defaults to false and travels
// only when true; the route's query keeps a flag left out apart from one
// given as false, so its record is the bridge's own (the bodies' records are
// shared with the sidecar, under mcp_wire/records/).
struct ReadFileQuery {
    std::string project_id;
    std::string file_path;
    std::optional<bool> include_paragraphs;
};
BOOST_DESCRIBE_STRUCT(ReadFileQuery, (), (project_id, file_path, include_paragraphs))

enum class BodyRejection {
    TooLarge,  // over the route's limit, not read
    Invalid,   // no JSON content type, or a body that does not decode
};

// application/json or application/<anything>+json, parameters ignored.
bool has_json_content_type(const BridgeRequest& request);

// Arrays and objects nest at most 127 levels (the body's own value is the
// first), skipped values included; the codec walks over skipped values
// without a limit, so the body is measured first.
inline constexpr int MAX_BODY_NESTING = 127;
bool nesting_within_limit(std::string_view body);

template <class T>
std::expected<T, BodyRejection> decode_body(const BridgeRequest& request) {
    if (request.body_too_large) return std::unexpected(BodyRejection::TooLarge);
    if (!has_json_content_type(request) || !nesting_within_limit(request.body)) {
        return std::unexpected(BodyRejection::Invalid);
    }
    auto record = json::from_text<T>(request.body);
    if (!record) return std::unexpected(BodyRejection::Invalid);
    return std::move(*record);
}

}  // namespace tolvane::mcp_socket
