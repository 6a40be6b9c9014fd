#pragma once
// One request of the authenticated cloud API client, without retry: the
// method text chooses the HTTP method and the time limit (GET and DELETE
// request_timeout_ms, POST, PUT and PATCH long_timeout_ms), a given token
// goes as "Authorization: Bearer <token>", a given body goes unchanged as
// application/json. Redirects are never followed, so the token reaches the
// URL's host and no other. Any status is an answer: its headers with
// lower-case names, only values of tab and printable ASCII, the last of a
// repeated name kept; its body decoded by the charset the answer names.
// Nothing stored is read or written, nothing is logged.
//
// Errors (texts): "Unsupported HTTP method: {}" for a method text other than
// the five (exact, upper case); "Request timeout after {}ms" with the limit
// when it ran out before the body began; "Network error: {}" for any other
// failure before the body began (these two of the kind unavailable, naming
// the cloud service); "Failed to read response body: {}" when the
// exchange failed once the body had begun, a timeout included. The
// placeholders hold the HTTP client's description.
// Threads: any; blocks for the whole exchange (blocking pool).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/secret_text.hpp"
#include "infra/http/http_client.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

// Where an exchange that got no whole answer went wrong.
enum class ApiFailureStage {
    TimedOut,  // the time limit ran out before the answer's body began
    Network,   // any other failure before the body began
    Body,      // the exchange failed once the body had begun, a timeout included
};

struct ApiExchangeFailure {
    ApiFailureStage stage = ApiFailureStage::Network;
    std::string message;  // the HTTP client's description
};

// One request as the caller built it (method, time limit, headers, body),
// sent with redirects off; any status is an answer, read as described above.
// Callers with failure texts of their own word the stages themselves.
std::expected<ApiResponse, ApiExchangeFailure> exchange_api_request(const http::HttpClient& client,
                                                                    http::Request request);

KindedResult<ApiResponse> execute_api_request(const http::HttpClient& client,
                                              const AuthConfig& config, std::string_view method,
                                              const std::string& url,
                                              const std::optional<SecretText>& access_token,
                                              const std::optional<std::string>& body);

}  // namespace tolvane::auth
