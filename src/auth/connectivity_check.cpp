#include "auth/connectivity_check.hpp"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/cloud_request.hpp"
#include "infra/http/status_text.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

// A body that is no JSON, or no object with a string "version", names no
// version; the service still answered, so that is not a failure.
std::string version_of(const std::string& body) {
    const auto document = json::parse(body);
    if (!document || !document->is_object()) return "unknown";
    const auto version = document->find("version");
    if (version == document->end() || !version->is_string()) return "unknown";
    return version->get<std::string>();
}

}  // namespace

ConnectivityResult check_cloud_connectivity(const AuthState& state,
                                            std::chrono::milliseconds time_limit) {
    const std::string& base = state.config.api_base_url;
    // The address every other request to the service goes to, refused as they refuse it.
    auto url = cloud_url(state.config, "/");
    if (!url) return {false, "Cloud server unreachable: " + url.error(), base};
    http::Request request{.method = http::Method::Get, .url = std::move(*url)};
    request.timeout = time_limit;
    // A body that stalls or breaks after a 2xx head still counts as an answer.
    std::optional<int> status;
    std::string body;
    auto response = state.http_client.send_streaming(
        request, [&](const http::Response& head, std::string_view chunk) {
            status = head.status;
            if (!head.is_success()) return http::StreamControl::Abort;
            body.append(chunk);
            return http::StreamControl::Continue;
        });
    if (response) {
        status = response->status;
    } else if (!status) {
        if (response.error().kind == http::HttpErrorKind::Timeout)
            return {false, "Cloud server connection timeout", base};
        return {false, "Cloud server unreachable: " + response.error().message, base};
    }
    if (*status < 200 || *status > 299)
        return {false, "Cloud server responded with status " + http::status_text(*status), base};
    return {true, "Cloud server connected (" + version_of(response ? body : std::string()) + ")",
            base};
}

}  // namespace tolvane::auth
