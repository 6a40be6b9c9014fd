#include "auth/session_restore.hpp"

#include <string>
#include <utility>
#include <variant>

#include "auth/account_conversion.hpp"
#include "auth/auth_events.hpp"
#include "auth/auth_log.hpp"
#include "auth/auth_status.hpp"
#include "auth/cloud_messages.hpp"
#include "auth/cloud_request.hpp"
#include "auth/crash_report_user.hpp"
#include "auth/known_user.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"

namespace tolvane::auth {
namespace {

using Restored = TextResult<std::optional<User>>;

Restored keep_user(AuthState& state, User user) {
    state.current_user.exchange(user);
    set_crash_report_user(user.id);
    emit_auth_event(UserSessionRestored{user});
    set_auth_status(state, AuthStatus::SignedIn);
    return std::optional<User>(std::move(user));
}

// The user of a session the cloud could not vouch for: as the cloud last
// named it, or the pair's id alone.
Restored keep_offline(AuthState& state, const AccountPlaces& places, const AuthTokens& tokens) {
    return keep_user(state, recall_user(places.app_dir, tokens.id).value_or(User{.id = tokens.id}));
}

bool cloud_is_down(int status) {
    return status >= 500 && status <= 599;
}

Restored ask_cloud(AuthState& state, const AccountPlaces& places, const AuthTokens& tokens) {
    auto url = cloud_url(state.config, "/v1/auth/me");
    if (!url) return keep_offline(state, places, tokens);
    auto response = get_with_bearer(state.http_client, *url, tokens.access_token,
                                    state.config.request_timeout_ms);
    if (!response || cloud_is_down(response->status)) return keep_offline(state, places, tokens);
    if (!response->is_success()) {
        auth_log("ERROR", "INITIALIZE", "/v1/auth/me failed, userId=" + tokens.id);
        TRY(remove_stored_tokens(places.app_dir));
        return std::nullopt;
    }
    auto answer = read_me_response(response->body);
    if (!answer) return keep_offline(state, places, tokens);
    User user = user_from_me_response(*answer);
    auth_log("INFO", "SESSION_RESTORED", "userId=" + user.id);
    remember_user(places.app_dir, user);
    return keep_user(state, std::move(user));
}

Restored restore(AuthState& state, const AccountPlaces& places) {
    auto stored = TRY(read_stored_tokens(places.app_dir));
    if (!stored) {
        auth_log("INFO", "INITIALIZE", "no tokens found");
        return std::nullopt;
    }
    AuthTokens tokens = std::move(*stored);
    const std::int64_t now = now_unix_secs(places.clock);
    if (tokens.refresh_token_expiry <= now) {
        auth_log("WARN", "INITIALIZE", "refresh token expired, userId=" + tokens.id);
        TRY(remove_stored_tokens(places.app_dir));
        emit_auth_event(UserSessionExpired{});
        return std::nullopt;
    }
    if (tokens.access_token_expiry <= now) {
        auth_log("INFO", "INITIALIZE", "access expired, refreshing, userId=" + tokens.id);
        const RefreshOutcome outcome = TRY(refresh_tokens(state, places));
        if (std::holds_alternative<Unauthorized>(outcome) ||
            std::holds_alternative<Transient>(outcome)) {
            return std::nullopt;
        }
        auto again = read_stored_tokens(places.app_dir);
        if (!again || !*again) return std::nullopt;
        tokens = std::move(**again);
    }
    return ask_cloud(state, places, tokens);
}

}  // namespace

Restored restore_session(AuthState& state, const AccountPlaces& places) {
    if (state.initialized.get()) return state.current_user.get();
    if (state.initializing.exchange(true)) {
        auth_log("WARN", "INITIALIZE", "already in progress");
        return std::nullopt;
    }
    emit_auth_event(AuthLoadingStart{});
    Restored result = restore(state, places);
    if (result) state.initialized.exchange(true);
    state.initializing.exchange(false);
    emit_auth_event(AuthLoadingEnd{});
    return result;
}

}  // namespace tolvane::auth
