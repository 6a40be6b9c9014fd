/*
 * Gives requests to a model endpoint one connect limit and one redirect rule, and turns keys,
 * transport errors and statuses into headers and user sentences. Both send methods pass their
 * request through prepared before the HTTP client sees it. A caller gets its header from
 * authorization_header, adds it to the request and sends. On failure it words the outcome with
 * describe_request_error for a transport error, or with describe_endpoint_status for an answer
 * with a failing status.
 */
#include "model_providers/endpoint_client.hpp"

#include <fmt/format.h>

#include <utility>

#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"
#include "model_providers/endpoint_url.hpp"

namespace tolvane::model_providers {
namespace {

constexpr std::size_t SNIPPET_CHARACTERS = 300;

}  // namespace

EndpointClient::EndpointClient(std::chrono::milliseconds connect_limit)
    : m_connect_limit(connect_limit) {}

// Overwrites the connect timeout and redirect rule that the caller may have set, and leaves the
// overall timeout alone. With redirects off, the Authorization header is not carried on to an
// address the endpoint names.
http::Request EndpointClient::prepared(http::Request request) const {
    request.connect_timeout = m_connect_limit;
    request.follow_redirects = http::FollowRedirects::No;
    return request;
}

http::HttpResult<http::Response> EndpointClient::send(http::Request request) const {
    return m_client.send(prepared(std::move(request)));
}

http::HttpResult<http::Response> EndpointClient::send_streaming(
    http::Request request, const http::ChunkHandler& on_chunk, const http::StreamTick& tick) const {
    return m_client.send_streaming(prepared(std::move(request)), on_chunk, tick);
}

TextResult<std::optional<http::Header>> authorization_header(
    std::string_view url, const std::optional<std::string>& api_key,
    KeyOverPlainHttp over_plain_http) {
    if (!api_key || api_key->empty()) return std::nullopt;
    if (over_plain_http == KeyOverPlainHttp::Refuse && is_plain_http_to_other_machine(url)) {
        return std::unexpected(std::string(KEY_OVER_PLAIN_HTTP_REFUSED));
    }
    return http::Header{"Authorization", "Bearer " + *api_key};
}

TextResult<std::optional<http::Header>> authorization_header(const chat::ModelProvider& provider) {
    return authorization_header(provider.base_url, provider.api_key,
                                provider.allow_api_key_over_plain_http ? KeyOverPlainHttp::Allow
                                                                       : KeyOverPlainHttp::Refuse);
}

std::string describe_request_error(const http::HttpError& error) {
    switch (error.kind) {
        case http::HttpErrorKind::Connect:
        case http::HttpErrorKind::Tls:
            return "Cannot reach the model endpoint: " + error.message;
        case http::HttpErrorKind::Timeout:
            return "The model endpoint timed out.";
        case http::HttpErrorKind::Aborted:
        case http::HttpErrorKind::Other:
            break;
    }
    return "Request to the model endpoint failed: " + error.message;
}

std::string describe_endpoint_status(std::uint16_t status, std::string_view body) {
    if (status == 401 || status == 403) return "The model endpoint rejected the API key.";
    if (status == 404) {
        return "Model or endpoint not found (404) — check the model name and URL. " +
               body_snippet(body);
    }
    return fmt::format("Model endpoint error {}: {}", status, body_snippet(body));
}

std::string body_snippet(std::string_view body) {
    const std::string text = utf8::to_lossy(body);
    const std::string_view trimmed = trim_unicode_space(text);
    // Trimming comes before the cut, so leading blanks do not use up the 300 characters.
    const std::string_view head = utf8::first_characters(trimmed, SNIPPET_CHARACTERS);
    // Both views start at the same byte, so comparing byte sizes shows whether something was cut:
    // 300 two-byte characters are 600 bytes on both sides and get no ellipsis.
    if (head.size() < trimmed.size()) return std::string(head) + "…";
    return std::string(trimmed);
}

}  // namespace tolvane::model_providers
