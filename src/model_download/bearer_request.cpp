/*
 * Sends a presign request with a bearer token, at most twice, and words the failures for the
 * callers. A failure records whether a request went out and on which attempt, and the wording step
 * depends on those two facts.
 */
#include "model_download/bearer_request.hpp"

#include <fmt/format.h>

#include "auth/cloud_request.hpp"
#include "model_download/access_token.hpp"

namespace tolvane::model_download {

std::expected<http::Response, BearerFailure> send_with_bearer(
    DownloadContext& context, const http::HttpClient& client, const TextResult<std::string>& url,
    http::Request request, const std::function<void()>& before_retry) {
    request.follow_redirects = http::FollowRedirects::No;
    request.stall_timeout = context.stall_timeout;
    // Pushed last and empty: the loop fills it through back(), so a retry overwrites the token
    // instead of adding a second Authorization header. Nothing may be appended after it.
    request.headers.push_back({"Authorization", ""});
    for (Attempt attempt : {Attempt::First, Attempt::Retry}) {
        if (attempt == Attempt::Retry) before_retry();
        auto token = ensure_access_token(context);
        if (!token) return std::unexpected(BearerFailure{std::move(token.error())});
        if (!url) return std::unexpected(BearerFailure{url.error()});
        request.url = *url;
        request.headers.back().value = "Bearer " + token->reveal();
        auto answer = client.send(request);
        if (!answer) {
            return std::unexpected(BearerFailure{std::move(answer.error().message), true, attempt});
        }
        // Only a 401 to the first attempt goes round again; any other status, 403 and 500
        // included, is returned for the caller to judge.
        if (answer->status != 401 || attempt == Attempt::Retry) return std::move(*answer);
    }
    // The retry pass returns on every path. Reaching this line would be undefined behaviour, so a
    // changed loop must keep its last pass returning.
    std::unreachable();
}

Rejection unanswered_presign(const BearerFailure& failure, std::string_view first_lead,
                             std::string_view retry_lead) {
    if (!failure.sent) return failure.text;
    return auth::cloud_unreachable(fmt::format(
        "{}{}", failure.attempt == Attempt::First ? first_lead : retry_lead, failure.text));
}

Rejection refused_presign(std::string text, int status) {
    if (status == 404) return Rejection::unavailable(std::move(text), "local_model");
    return text;
}

}  // namespace tolvane::model_download
