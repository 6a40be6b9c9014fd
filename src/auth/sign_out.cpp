#include "auth/sign_out.hpp"

#include <mutex>

#include "auth/auth_events.hpp"
#include "auth/auth_log.hpp"
#include "auth/auth_status.hpp"
#include "auth/cloud_request.hpp"
#include "auth/crash_report_user.hpp"
#include "auth/known_user.hpp"
#include "auth/token_store.hpp"
#include "infra/http/status_text.hpp"

namespace tolvane::auth {
namespace {

// The stored access token is sent even when it has expired: the service
// ends the session either way, and its refusal only gets logged.
void tell_cloud(AuthState& state, const AuthTokens& tokens) {
    auth_log("INFO", "LOGOUT", "userId=" + tokens.id);
    auto url = cloud_url(state.config, "/v1/auth/logout");
    if (!url) {
        auth_log("WARN", "LOGOUT_SERVER_FAILED", "error=" + url.error());
        return;
    }
    auto response = post_with_bearer(state.http_client, *url, tokens.access_token,
                                     state.config.long_timeout_ms);
    if (!response) {
        auth_log("WARN", "LOGOUT_SERVER_FAILED", "error=" + response.error().message);
    } else if (response->is_success()) {
        auth_log("INFO", "LOGOUT_SERVER_SUCCESS", "");
    } else {
        auth_log("WARN", "LOGOUT_SERVER_FAILED", "status=" + http::status_text(response->status));
    }
}

TextResult<void> clear_session(AuthState& state, const std::filesystem::path& app_dir) {
    // A refresh in flight finishes first; later ones see logout_in_progress.
    { const std::lock_guard wait_for_refresh(state.refresh_lock); }
    if (auto stored = read_stored_tokens(app_dir); stored && *stored) tell_cloud(state, **stored);
    TRY(remove_stored_tokens(app_dir));
    forget_user(app_dir);
    state.current_user.exchange(std::nullopt);
    set_crash_report_user(std::nullopt);
    state.last_sent_refresh_token.exchange(std::nullopt);
    // The loop ends at its next wait; a refresh it has in flight saw logout_in_progress.
    if (auto loop = state.refresh_loop_cancel.exchange(std::nullopt)) loop->cancel();
    auth_log("INFO", "LOGOUT_SUCCESS", "local tokens cleared");
    emit_auth_event(UserLoggedOut{});
    set_auth_status(state, AuthStatus::SignedOut);
    return {};
}

}  // namespace

TextResult<void> sign_out(AuthState& state, const std::filesystem::path& app_dir) {
    if (state.logout_in_progress.exchange(true)) {
        auth_log("WARN", "LOGOUT", "already in progress");
        return {};
    }
    TextResult<void> cleared = clear_session(state, app_dir);
    state.logout_in_progress.exchange(false);
    return cleared;
}

}  // namespace tolvane::auth
