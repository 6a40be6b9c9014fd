#pragma once
// A presign request to the cloud's model routes: sent with the access token
// of the token guard as bearer token and, when answered 401, sent once more
// with the token the guard gives then (a fresh one when the stored token was
// about to expire, else the same). The second answer is final whatever its
// status. Redirects are not followed, so the token reaches only the
// configured host; a stalled exchange gives up after the context's limit.
//
// `url` is the cloud URL or why there is none; it is looked at once the
// first token is in hand, so a signed-out user hears that first.
// Errors: the token guard's or the URL's text unchanged (`sent` false), or the HTTP
// client's text for a request that got no answer, with the attempt it was.
// The two answers below turn a failed presign into the download's failure.
// Threads: any but the main thread; blocks for the exchanges.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "infra/http/http_client.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::model_download {

enum class Attempt { First, Retry };

struct BearerFailure {
    std::string text;
    // Whether a request went out and got no answer; false: the token guard failed.
    bool sent = false;
    Attempt attempt = Attempt::First;
};

// `before_retry` runs after a first 401, before the token is asked for again.
std::expected<http::Response, BearerFailure> send_with_bearer(
    DownloadContext& context, const http::HttpClient& client, const TextResult<std::string>& url,
    http::Request request, const std::function<void()>& before_retry);

// A presign that got no answer: the token guard's or the URL's text as it
// is; a request that went out and got none did not reach the cloud (the kind
// unavailable, lacking "cloud_service"), its text under its attempt's lead.
Rejection unanswered_presign(const BearerFailure& failure, std::string_view first_lead,
                             std::string_view retry_lead);

// A presign the cloud answered outside 2xx, worded `text`: a 404 says the
// store holds no such model file, which the machine then lacks (the kind
// unavailable, lacking "local_model"); any other status is a text of its own.
Rejection refused_presign(std::string text, int status);

}  // namespace tolvane::model_download
