#pragma once
// How this application talks to a registered chat endpoint, for the endpoint
// test and for chat sends alike, so that a failing chat and a failing test
// read the same: the client settings, the Authorization header, and the
// sentences for a failed request and for a status outside 200-299.
//
// Threads: any. The client's calls block for the whole exchange.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chat_records/model_provider.hpp"
#include "infra/http/http_client.hpp"
#include "infra/result.hpp"

namespace tolvane::model_providers {

inline constexpr std::chrono::milliseconds ENDPOINT_CONNECT_LIMIT{15000};

// The HTTP client with the endpoint settings: TLS verified, redirects never
// followed (a redirect reaches the caller as its status) and at most
// `connect_limit` to establish a connection. It sets no limit on the whole
// exchange; callers put one on the request where they want one.
class EndpointClient {
public:
    explicit EndpointClient(std::chrono::milliseconds connect_limit = ENDPOINT_CONNECT_LIMIT);

    http::HttpResult<http::Response> send(http::Request request) const;
    // The tick runs while the endpoint is silent (http_client.hpp).
    http::HttpResult<http::Response> send_streaming(http::Request request,
                                                    const http::ChunkHandler& on_chunk,
                                                    const http::StreamTick& tick) const;

private:
    http::Request prepared(http::Request request) const;

    http::HttpClient m_client;
    std::chrono::milliseconds m_connect_limit;
};

enum class KeyOverPlainHttp { Refuse, Allow };

inline constexpr std::string_view KEY_OVER_PLAIN_HTTP_REFUSED =
    "The API key is not sent over plain http to another machine. Use an https address for this "
    "endpoint.";

// The "Authorization: Bearer <key>" header for a request to `url`, or none
// when there is no key or it is empty. The key is sent as given, blanks
// included. A key bound for plain http to another machine (see
// is_plain_http_to_other_machine) is refused with KEY_OVER_PLAIN_HTTP_REFUSED
// unless `over_plain_http` allows it: anyone on the way could read it.
TextResult<std::optional<http::Header>> authorization_header(
    std::string_view url, const std::optional<std::string>& api_key,
    KeyOverPlainHttp over_plain_http);

// The same for a stored provider's own address, key and permission.
TextResult<std::optional<http::Header>> authorization_header(const chat::ModelProvider& provider);

// "Cannot reach the model endpoint: {}" (no connection: refused, unreachable,
// name or TLS failure), "The model endpoint timed out." (a limit ran out; the
// HTTP client reports a connect limit and an exchange limit alike, so both
// read as timed out), else "Request to the model endpoint failed: {}"; "{}"
// is the client's own description.
std::string describe_request_error(const http::HttpError& error);

// For a status outside 200-299: "The model endpoint rejected the API key."
// (401, 403); "Model or endpoint not found (404) — check the model name and
// URL. " followed by the body snippet (404); else "Model endpoint error {}: {}"
// with the status and the snippet.
std::string describe_endpoint_status(std::uint16_t status, std::string_view body);

// The body trimmed of white space, cut to its first 300 characters (Unicode
// scalar values) with "…" appended when it is longer. Bytes that are not
// UTF-8 become U+FFFD first.
std::string body_snippet(std::string_view body);

}  // namespace tolvane::model_providers
