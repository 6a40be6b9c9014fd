#include "auth/cloud_request.hpp"

#include <array>
#include <chrono>
#include <utility>

#include <fmt/format.h>

namespace tolvane::auth {
namespace {

bool is_loopback_http(std::string_view base) {
    constexpr std::string_view SCHEME = "http://";
    if (!base.starts_with(SCHEME)) return false;
    std::string_view rest = base.substr(SCHEME.size());
    constexpr std::array<std::string_view, 3> HOSTS = {"127.0.0.1", "localhost", "[::1]"};
    for (std::string_view host : HOSTS) {
        if (!rest.starts_with(host)) continue;
        std::string_view after = rest.substr(host.size());
        // The host must end here: "localhost.example.com" is not loopback.
        if (after.empty() || after.front() == ':' || after.front() == '/') return true;
    }
    return false;
}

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
    if (!base.starts_with("https://") && !is_loopback_http(base)) {
        return std::unexpected("Cloud service address must use https: " + base);
    }
    return base + std::string(path);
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
        return std::unexpected(SendFailure{.text = fmt::format("Request timeout after {}ms", timeout_ms),
                                           .cause = std::move(response.error())});
    }
    return std::unexpected(SendFailure{
        .text = "Network error: " + response.error().message,
        .never_sent = kind == http::HttpErrorKind::Connect || kind == http::HttpErrorKind::Tls,
        .cause = std::move(response.error())});
}

TextResult<http::Response> post_json_text(const http::HttpClient& client, const std::string& url,
                                          std::string json_body, std::uint64_t timeout_ms) {
    auto response = post_json_attempt(client, url, std::move(json_body), timeout_ms);
    if (!response) return std::unexpected(std::move(response.error().text));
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
