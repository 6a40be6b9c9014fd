#pragma once
// One still from the cloud service's image endpoint ("/v1/images/generate"
// under the account's base address): the prompt, the size, the reference
// pictures (PNG bytes, sent in Base64 in order) and the project id go out
// with the stored access token; a 401 to a request that carried a token is
// met by one refresh and one more request (auth/api_request.hpp's
// with_token_refresh). The answer's picture bytes come back unexamined.
//
// Logs under "cloud_imagegen": INFO "sending image-gen request" once per
// call (refs, ref_byte_sizes, size or "default", has_token, timeout_s,
// prompt), INFO "received image bytes" (size) and ERROR "image-gen failed"
// (status, body) for an answer outside 200–299.
//
// Errors (texts): cloud_url's texts (no address configured, not https);
// build_request_body's; send_image_request's (its transport failures of
// the kind unavailable); the refresh's own error text;
// "Cloud image generation failed (HTTP {}): {}" with the status number and
// the whole answer text (after the retry, if any); parse_image_response's.
// Nothing is written anywhere.
// Threads: any but the main thread; blocks for the exchanges and the refresh.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "imagegen_cloud/image_exchange.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::cloud {

inline constexpr const char* CLOUD_IMAGEGEN_TARGET = "cloud_imagegen";

struct CloudImageRequest {
    std::string prompt;
    std::optional<std::string> size;  // one of cloud_image_size's texts; none: the service's own
    std::vector<std::string> references;  // PNG files' bytes
    std::optional<std::string> project_id;
};

KindedResult<std::string> generate_image(
    auth::AuthState& state, const auth::AccountPlaces& places, const CloudImageRequest& request,
    std::chrono::milliseconds time_limit = IMAGE_REQUEST_LIMIT);

}  // namespace tolvane::imagegen::cloud
