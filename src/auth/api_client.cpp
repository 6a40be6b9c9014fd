/*
 * Sends one request to the cloud and sorts failures by how far the exchange got. The outer call
 * checks the method, sets the time limit and headers, and words the errors; the inner one sends,
 * gathers the body and decodes it to text. The HTTP status is handed on without being judged here.
 */
#include "auth/api_client.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "auth/cloud_request.hpp"
#include "auth/response_text.hpp"
#include "infra/ascii.hpp"

namespace tolvane::auth {
namespace {

struct MethodName {
    std::string_view text;
    http::Method method;
};

// Matched exactly, so "get" in lower case is unsupported.
constexpr std::array<MethodName, 5> METHODS = {{{"GET", http::Method::Get},
                                                {"DELETE", http::Method::Delete},
                                                {"POST", http::Method::Post},
                                                {"PUT", http::Method::Put},
                                                {"PATCH", http::Method::Patch}}};

// Decided on the text as received, before it is checked.
std::uint64_t time_limit_ms(const AuthConfig& config, std::string_view method) {
    return method == "GET" || method == "DELETE" ? config.request_timeout_ms
                                                 : config.long_timeout_ms;
}

// Accepts tab and 0x20 to 0x7E. One other byte, such as 0xE9, rejects the whole value, while an
// empty value passes.
bool is_text_value(std::string_view value) {
    return std::ranges::all_of(value, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0x09 || (byte >= 0x20 && byte <= 0x7E);
    });
}

std::map<std::string, std::string> header_map(const std::vector<http::Header>& headers) {
    std::map<std::string, std::string> map;
    for (const http::Header& header : headers) {
        // Names are lower-cased, so lookups must use lower case. Of repeated headers the last
        // accepted one wins: "X-A: 1" followed by "x-a: 2" leaves "x-a" with "2".
        if (is_text_value(header.value))
            map.insert_or_assign(ascii_lower(header.name), header.value);
    }
    return map;
}

}  // namespace

std::expected<ApiResponse, ApiExchangeFailure> exchange_api_request(const http::HttpClient& client,
                                                                    http::Request request) {
    // A redirect comes back to the caller as an ordinary status, and the bearer token is not
    // carried on to another address.
    request.follow_redirects = http::FollowRedirects::No;
    // The body arrives through the handler, so that a failure can be told
    // apart by whether it came before the answer's body or while reading it.
    std::string received;
    bool body_begun = false;
    auto response =
        client.send_streaming(request, [&](const http::Response&, std::string_view chunk) {
            body_begun = true;
            received.append(chunk);
            return http::StreamControl::Continue;
        });
    if (!response) {
        const http::HttpError& error = response.error();
        // The body flag is tested first, so a timeout in the middle of the body counts as Body and
        // not as TimedOut.
        const ApiFailureStage stage = body_begun ? ApiFailureStage::Body
                                      : error.kind == http::HttpErrorKind::Timeout
                                          ? ApiFailureStage::TimedOut
                                          : ApiFailureStage::Network;
        return std::unexpected(ApiExchangeFailure{stage, error.message});
    }
    auto content_type = response->header("Content-Type");
    // Decoding waits for the complete body because a multi-byte character can be split between two
    // chunks.
    return ApiResponse{
        .status = static_cast<std::uint16_t>(response->status),
        .headers = header_map(response->headers),
        .body = decode_body(received, content_type ? charset_of(*content_type) : std::nullopt)};
}

KindedResult<ApiResponse> execute_api_request(const http::HttpClient& client,
                                              const AuthConfig& config, std::string_view method,
                                              const std::string& url,
                                              const std::optional<SecretText>& access_token,
                                              const std::optional<std::string>& body) {
    const std::uint64_t limit_ms = time_limit_ms(config, method);
    const auto known = std::ranges::find(METHODS, method, &MethodName::text);
    // Refused before a request is built, so nothing is sent.
    if (known == METHODS.end())
        return std::unexpected(fmt::format("Unsupported HTTP method: {}", method));

    http::Request request{.method = known->method, .url = url};
    request.timeout = std::chrono::milliseconds(limit_ms);
    if (access_token)
        request.headers.push_back({"Authorization", "Bearer " + access_token->reveal()});
    // A body that is present but empty still announces JSON; only an absent one leaves the header
    // out.
    if (body) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = *body;
    }
    auto answer = exchange_api_request(client, std::move(request));
    if (answer) return std::move(*answer);
    // Once body bytes have arrived the service was evidently reached, so a Body failure is a plain
    // error, while the other two stages are reported through cloud_unreachable.
    switch (answer.error().stage) {
        case ApiFailureStage::Body:
            return std::unexpected("Failed to read response body: " + answer.error().message);
        case ApiFailureStage::TimedOut:
            return std::unexpected(
                cloud_unreachable(fmt::format("Request timeout after {}ms", limit_ms)));
        case ApiFailureStage::Network:
            break;
    }
    return std::unexpected(cloud_unreachable("Network error: " + answer.error().message));
}

}  // namespace tolvane::auth
