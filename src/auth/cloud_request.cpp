#include "auth/cloud_request.hpp"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "infra/http/server_url.hpp"

namespace tolvane::auth {
namespace {

http::HttpResult<http::Response> send(const http::HttpClient& client, http::Request request,
                                      std::uint64_t timeout_ms) {
    request.timeout = std::chrono::milliseconds(timeout_ms);
    request.follow_redirects = http::FollowRedirects::No;
    return client.send(request);
}

http::Request bearer_request(http::Method method, const std::string& url,
                             const SecretText& access_token) {
    return {.method = method,
            .url = url,
            .headers = {{"Authorization", "Bearer " + access_token.reveal()}}};
}

}  // namespace

TextResult<std::string> cloud_url(const AuthConfig& config, std::string_view path) {
    const std::string& base = config.api_base_url;
    if (base.empty())
        return std::unexpected<std::string>("Cloud service address is not configured");
    const auto parsed = http::parse_server_url(base);
    if (!parsed && parsed.error().kind == http::UrlError::Kind::Invalid) {
        return std::unexpected("Cloud service address is not a valid URL: " +
                               parsed.error().reason);
    }
    // Checked first, and the base is quoted by no other sentence, so that a
    // password typed into it never reaches a message.
    if (parsed && parsed->has_user_info)
        return std::unexpected(std::string(http::CREDENTIALS_REFUSED));
    const bool allowed = parsed && !parsed->host.empty() &&
                         (parsed->scheme == "https" ||
                          (parsed->scheme == "http" && http::is_loopback_host(parsed->host)));
    if (!allowed) return std::unexpected("Cloud service address must use https: " + base);
    if (parsed->query || parsed->fragment) {
        return std::unexpected<std::string>(
            "Cloud service address must not include a query string or fragment");
    }
    // The parsed form, not the typed one, so that the HTTP client reaches the
    // very host that was judged above, however the two would read oddities
    // such as a backslash.
    std::string url = parsed->serialize();
    if (url.ends_with('/')) url.pop_back();
    return url + std::string(path);
}

std::expected<http::Response, SendFailure> post_json_attempt(const http::HttpClient& client,
                                                             const std::string& url,
                                                             std::string json_body,
                                                             std::uint64_t timeout_ms) {
    http::Request request{.method = http::Method::Post,
                          .url = url,
                          .headers = {{"Content-Type", "application/json"}},
                          .body = std::move(json_body)};
    auto response = send(client, std::move(request), timeout_ms);
    if (response) return std::move(*response);
    const http::HttpErrorKind kind = response.error().kind;
    if (kind == http::HttpErrorKind::Timeout) {
        return std::unexpected(
            SendFailure{.text = fmt::format("Request timeout after {}ms", timeout_ms),
                        .cause = std::move(response.error())});
    }
    return std::unexpected(SendFailure{
        .text = "Network error: " + response.error().message,
        .never_sent = kind == http::HttpErrorKind::Connect || kind == http::HttpErrorKind::Tls,
        .cause = std::move(response.error())});
}

Rejection cloud_unreachable(std::string text) {
    return Rejection::unavailable(std::move(text), "cloud_service");
}

KindedResult<http::Response> post_json_text(const http::HttpClient& client, const std::string& url,
                                            std::string json_body, std::uint64_t timeout_ms) {
    auto response = post_json_attempt(client, url, std::move(json_body), timeout_ms);
    if (!response) return std::unexpected(cloud_unreachable(std::move(response.error().text)));
    return std::move(*response);
}

http::HttpResult<http::Response> post_with_bearer(const http::HttpClient& client,
                                                  const std::string& url,
                                                  const SecretText& access_token,
                                                  std::uint64_t timeout_ms) {
    return send(client, bearer_request(http::Method::Post, url, access_token), timeout_ms);
}

http::HttpResult<http::Response> get_with_bearer(const http::HttpClient& client,
                                                 const std::string& url,
                                                 const SecretText& access_token,
                                                 std::uint64_t timeout_ms) {
    return send(client, bearer_request(http::Method::Get, url, access_token), timeout_ms);
}

}  // namespace tolvane::auth
