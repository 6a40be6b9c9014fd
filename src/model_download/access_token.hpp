#pragma once
// The download token guard: the stored access token while it has more than a
// minute left, else the token after one refresh through the account's
// refresh (which serialises every refresh of the process).
//
// Errors (texts): "Not authenticated — cannot download model" (nothing stored,
// or the store unreadable), "token refresh failed: {}" (the refresh's text),
// "Session expired — please log in again" (the refresh token was refused),
// "Token refresh temporarily unavailable — please try again" (transient),
// "No token after refresh". Logs "access token expired, attempting refresh"
// (target "model_download") before refreshing.
// Threads: any but the main thread; a refresh blocks.

#include <cstdint>

#include "auth/secret_text.hpp"
#include "infra/result.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::model_download {

// A token with this many seconds left or fewer counts as expired.
inline constexpr std::int64_t ACCESS_TOKEN_MARGIN_S = 60;

TextResult<auth::SecretText> ensure_access_token(DownloadContext& context);

}  // namespace tolvane::model_download
