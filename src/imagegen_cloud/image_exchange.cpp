/*
 * Builds one JSON POST, runs it through the auth module's exchange and translates a failure
 * according to the stage it happened in. An answer of any status counts as a success here, so the
 * caller must check the status.
 */
#include "imagegen_cloud/image_exchange.hpp"

#include <fmt/format.h>

#include "auth/api_client.hpp"
#include "auth/cloud_request.hpp"

namespace tolvane::imagegen::cloud {

KindedResult<auth::ApiResponse> send_image_request(
    const http::HttpClient& client, const std::string& url, std::string body,
    const std::optional<auth::SecretText>& access_token, std::chrono::milliseconds time_limit) {
    http::Request request{.method = http::Method::Post, .url = url};
    request.timeout = time_limit;
    request.headers.push_back({"Content-Type", "application/json"});
    // Without a token the header is left out altogether, not sent with an empty value.
    if (access_token) {
        request.headers.push_back({"Authorization", "Bearer " + access_token->reveal()});
    }
    request.body = std::move(body);

    auto answer = auth::exchange_api_request(client, std::move(request));
    if (answer) return std::move(*answer);
    const std::string& message = answer.error().message;
    switch (answer.error().stage) {
        case auth::ApiFailureStage::TimedOut:
            // The cast to seconds drops fractions: a limit of 1500 ms is reported as 1s.
            return std::unexpected(auth::cloud_unreachable(
                fmt::format("Cloud image gen timed out after {}s",
                            std::chrono::duration_cast<std::chrono::seconds>(time_limit).count())));
        case auth::ApiFailureStage::Body:
            // The answer had already begun, so this is a plain text and not the unavailable kind
            // that the other two stages get.
            return std::unexpected("Failed to read image-gen response body: " + message);
        case auth::ApiFailureStage::Network:
            break;
    }
    return std::unexpected(auth::cloud_unreachable("Network error: " + message));
}

}  // namespace tolvane::imagegen::cloud
