/*
 * Turns a request into picture bytes: it encodes the references, builds the JSON body and the URL,
 * sends them through the token-refresh wrapper, then checks the status and decodes the answer.
 * Body and URL are built before anything is sent, so a failure in either ends the call without an
 * image request, and a retry repeats the same body.
 */
#include "imagegen_cloud/generate_image.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "auth/api_request.hpp"
#include "auth/cloud_request.hpp"
#include "imagegen_cloud/image_messages.hpp"
#include "infra/crypto/base64.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::cloud {
namespace {

constexpr std::string_view ENDPOINT = "/v1/images/generate";

bool is_success(std::uint16_t status) {
    return status >= 200 && status <= 299;
}

// Reports the raw sizes, before Base64, and only whether a token is present, so the token's text
// stays out of the log.
void log_sending(const CloudImageRequest& request, bool has_token,
                 std::chrono::milliseconds time_limit) {
    std::vector<std::size_t> sizes;
    for (const std::string& reference : request.references) sizes.push_back(reference.size());
    log::write(log::Level::Info, CLOUD_IMAGEGEN_TARGET, "sending image-gen request",
               {{"refs", request.references.size()},
                {"ref_byte_sizes", fmt::format("[{}]", fmt::join(sizes, ", "))},
                {"size", request.size.value_or("default")},
                {"has_token", has_token},
                {"timeout_s", std::chrono::duration_cast<std::chrono::seconds>(time_limit).count()},
                {"prompt", request.prompt}});
}

}  // namespace

KindedResult<std::string> generate_image(auth::AuthState& state, const auth::AccountPlaces& places,
                                         const CloudImageRequest& request,
                                         std::chrono::milliseconds time_limit) {
    std::vector<std::string> encoded;
    encoded.reserve(request.references.size());
    for (const std::string& reference : request.references) {
        // Base64 writes 4 characters for every 3 bytes, so a picture of 3,000,000 bytes adds
        // 4,000,000 characters to the body.
        encoded.push_back(crypto::base64_encode(reference));
    }
    const std::string body =
        TRY(build_request_body(request.prompt, request.size, encoded, request.project_id));
    const std::string url = TRY(auth::cloud_url(state.config, ENDPOINT));

    // The lambda below can run a second time after a token refresh; this flag keeps the log to one
    // line per call.
    bool first = true;
    const auth::ApiResponse answer = TRY(auth::with_token_refresh(
        state, places, ENDPOINT, [&](const std::optional<auth::SecretText>& token) {
            if (first) log_sending(request, token.has_value(), time_limit);
            first = false;
            // The body is copied into the by-value parameter, not moved, so a second run still
            // finds it whole.
            return send_image_request(state.http_client, url, body, token, time_limit);
        }));

    // send_image_request returns an answer of any status as a success, so a 404 or 500 becomes an
    // error only here.
    if (!is_success(answer.status)) {
        log::write(log::Level::Error, CLOUD_IMAGEGEN_TARGET, "image-gen failed",
                   {{"status", answer.status}, {"body", answer.body}});
        return std::unexpected(
            fmt::format("Cloud image generation failed (HTTP {}): {}", answer.status, answer.body));
    }
    std::string picture = TRY(parse_image_response(answer.body));
    log::write(log::Level::Info, CLOUD_IMAGEGEN_TARGET, "received image bytes",
               {{"size", picture.size()}});
    return picture;
}

}  // namespace tolvane::imagegen::cloud
