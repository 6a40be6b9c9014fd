/*
 * Hands out a usable access token, from the store if it still has time left, otherwise after a
 * refresh. The refresh result only tells how it went; the token itself is read from the store a
 * second time.
 */
#include "model_download/access_token.hpp"

#include <variant>

#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "model_download/download_log.hpp"

namespace tolvane::model_download {

TextResult<auth::SecretText> ensure_access_token(DownloadContext& context) {
    auto stored = auth::read_stored_tokens(context.places.app_dir);
    if (!stored || !*stored) {
        return std::unexpected<std::string>("Not authenticated — cannot download model");
    }
    // The comparison is strict: at time 1000 a token expiring at 1061 is handed out, while one
    // expiring at 1060 is refreshed.
    if ((*stored)->access_token_expiry >
        auth::now_unix_secs(context.places.clock) + ACCESS_TOKEN_MARGIN_S) {
        return std::move((*stored)->access_token);
    }
    download_log(log::Level::Info, "access token expired, attempting refresh");
    auto outcome = auth::refresh_tokens(context.state, context.places);
    if (!outcome) return std::unexpected("token refresh failed: " + outcome.error());
    // Both refusals arrive inside a successful outcome, so they must be told apart before the
    // store is read again; otherwise the old token could be returned as fresh.
    if (std::holds_alternative<auth::Unauthorized>(*outcome)) {
        return std::unexpected<std::string>("Session expired — please log in again");
    }
    if (std::holds_alternative<auth::Transient>(*outcome)) {
        return std::unexpected<std::string>(
            "Token refresh temporarily unavailable — please try again");
    }
    // Refreshed, or another caller's refresh made ours unnecessary: the store has the pair.
    auto fresh = auth::read_stored_tokens(context.places.app_dir);
    if (!fresh || !*fresh) return std::unexpected<std::string>("No token after refresh");
    return std::move((*fresh)->access_token);
}

}  // namespace tolvane::model_download
