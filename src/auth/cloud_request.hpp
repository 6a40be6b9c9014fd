#pragma once
// The account's requests to the cloud service. Every URL is the configured
// base address, as the URL parser writes it, with a path appended; the base
// must be https, or plain http to this machine only (the stand-in: a host
// that parses as localhost, 127.0.0.0/8 or [::1]), so that passwords and
// bearer tokens never cross a network in the clear. A base with user
// information is refused: "http://localhost:1@host.example" goes to
// host.example. Redirects are never followed: a token is sent to the
// configured host and nowhere else.
//
// Errors (texts):
// - cloud_url: "Cloud service address is not configured" when the base is
//   empty; "Cloud service address is not a valid URL: {reason}" (the
//   parser's); "Credentials in the server address are not supported";
//   "Cloud service address must use https: {base}" for another scheme or
//   plain http to another machine; "Cloud service address must not include a
//   query string or fragment";
// - post_json_request: "Request timeout after {}ms" with the time limit when it ran
//   out, "Network error: {}" with the HTTP client's text for any other
//   transport failure, both of the kind unavailable naming the cloud service
//   (cloud_unreachable). Any status the service answers is a Response.
// Threads: any; the calls block for the whole exchange (blocking pool).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "auth/auth_state.hpp"
#include "auth/secret_text.hpp"
#include "infra/http/http_client.hpp"
#include "infra/json/codec.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

TextResult<std::string> cloud_url(const AuthConfig& config, std::string_view path);

// A request that got no answer from the cloud service, with its text: the
// kind unavailable and the record {"what": "cloud_service"}.
Rejection cloud_unreachable(std::string text);

// A POST that got no whole answer: its text as post_json_request words it,
// whether the request provably never reached the service (no connection, or
// the TLS handshake failed), so that a single-use token in it was not spent,
// and the client's own failure (with the status, when one had arrived).
struct SendFailure {
    std::string text;
    bool never_sent = false;
    http::HttpError cause;
};

std::expected<http::Response, SendFailure> post_json_attempt(const http::HttpClient& client,
                                                             const std::string& url,
                                                             std::string json_body,
                                                             std::uint64_t timeout_ms);

// One POST of `json_body` (content type application/json), the whole exchange
// limited to `timeout_ms`.
KindedResult<http::Response> post_json_text(const http::HttpClient& client, const std::string& url,
                                            std::string json_body, std::uint64_t timeout_ms);

template <class Body>
KindedResult<http::Response> post_json_request(const http::HttpClient& client,
                                               const std::string& url, const Body& body,
                                               std::uint64_t timeout_ms) {
    return post_json_text(client, url, json::to_text(body), timeout_ms);
}

// One POST without a body and with "Authorization: Bearer <token>". The
// transport failure comes back as the client's own error, for the caller's log.
http::HttpResult<http::Response> post_with_bearer(const http::HttpClient& client,
                                                  const std::string& url,
                                                  const SecretText& access_token,
                                                  std::uint64_t timeout_ms);

// One GET with "Authorization: Bearer <token>"; errors as post_with_bearer.
http::HttpResult<http::Response> get_with_bearer(const http::HttpClient& client,
                                                 const std::string& url,
                                                 const SecretText& access_token,
                                                 std::uint64_t timeout_ms);

}  // namespace tolvane::auth
