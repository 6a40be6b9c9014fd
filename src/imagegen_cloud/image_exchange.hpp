#pragma once
// One POST of an image request's body to the cloud, whatever status it
// answers: "Content-Type: application/json", "Authorization: Bearer <token>"
// when a token is given, redirects off, and one time limit for the whole
// exchange, from connecting to the end of the answer's body. The body is read
// as text by the charset the answer names (UTF-8 when none).
//
// Errors (texts): "Cloud image gen timed out after {}s" (the limit in
// seconds) when it ran out before the body began; "Network error: {}" for
// any other failure before that (these two of the kind unavailable, naming
// the cloud service); "Failed to read image-gen response body:
// {}" for a failure while reading the body, its time limit included. The
// placeholders hold the HTTP client's description.
// Threads: any; blocks for the whole exchange (blocking pool).

#include <chrono>
#include <optional>
#include <string>

#include "auth/records.hpp"
#include "auth/secret_text.hpp"
#include "infra/http/http_client.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::cloud {

inline constexpr std::chrono::seconds IMAGE_REQUEST_LIMIT{240};

KindedResult<auth::ApiResponse> send_image_request(
    const http::HttpClient& client, const std::string& url, std::string body,
    const std::optional<auth::SecretText>& access_token,
    std::chrono::milliseconds time_limit = IMAGE_REQUEST_LIMIT);

}  // namespace tolvane::imagegen::cloud
