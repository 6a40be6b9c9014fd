#include "auth/token_refresh.hpp"

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "auth/account_conversion.hpp"
#include "auth/auth_events.hpp"
#include "auth/auth_log.hpp"
#include "auth/auth_status.hpp"
#include "auth/cloud_messages.hpp"
#include "auth/cloud_request.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

bool signing_out(const AuthState& state) {
    return state.logout_in_progress.get();
}

// Removes the stored pair and leaves `guard` as the last token sent; when the
// removal fails neither the guard nor the status changes.
TextResult<void> drop_pair(AuthState& state, const AccountPlaces& places,
                           std::optional<std::string> guard) {
    TRY(remove_stored_tokens(places.app_dir));
    state.last_sent_refresh_token.exchange(std::move(guard));
    return {};
}

// The cloud retired `sent_token` when it answered 2xx, whatever the answer
// held; keeping the pair would only get the next refresh to send a spent
// token, which ends the session at the cloud anyway.
TextResult<void> drop_spent_pair(AuthState& state, const AccountPlaces& places,
                                 const std::string& sent_token) {
    TRY(drop_pair(state, places, sent_token));
    set_auth_status(state, AuthStatus::ReauthRequired);
    return {};
}

// How a refresh ends when there is no whole answer to read: an outcome, or an
// error text.
using EarlyEnd = TextResult<RefreshOutcome>;

// A 2xx answer whose body cannot be used: the cloud retired `sent_token` all the same.
EarlyEnd unusable_success(AuthState& state, const AccountPlaces& places,
                          const std::string& sent_token, const std::string& reader_error) {
    // The reader's text may quote the answer, tokens included: it goes to the caller only.
    auth_log("ERROR", "REFRESH_FAILED", "unreadable refresh answer, stored pair removed");
    TRY(drop_spent_pair(state, places, sent_token));
    return std::unexpected("Failed to parse refresh response: " + reader_error);
}

// The answer of the first attempt that got one, or how the refresh ends when
// none did. Only a request that never left is sent again: any other failure
// may have reached the cloud, which then spent the token.
std::expected<http::Response, EarlyEnd> send_refresh(AuthState& state, const AccountPlaces& places,
                                                     const std::string& url,
                                                     const std::string& body,
                                                     const std::string& sent_token) {
    for (int attempt = 1;; ++attempt) {
        if (signing_out(state)) {
            auth_log("WARN", "REFRESH_BLOCKED", "logout during refresh");
            return std::unexpected(Cancelled{});
        }
        auto sent = post_json_attempt(state.http_client, url, body, state.config.long_timeout_ms);
        if (sent) return std::move(*sent);
        const SendFailure& failure = sent.error();
        const int answered = failure.cause.answered_status;
        if (answered >= 200 && answered <= 299) {
            return std::unexpected(
                unusable_success(state, places, sent_token, failure.cause.message));
        }
        if (failure.never_sent && attempt < REFRESH_ATTEMPTS) {
            auth_log(
                "WARN", "REFRESH_RETRY",
                fmt::format("attempt={}/{}, error={}", attempt, REFRESH_ATTEMPTS, failure.text));
            places.clock.sleep_for(REFRESH_RETRY_PAUSE);
            continue;
        }
        auth_log("ERROR", "REFRESH_FAILED",
                 fmt::format("after {} attempts: {}", attempt, failure.text));
        emit_auth_event(TokenRefreshFailed{failure.text});
        return std::unexpected(Transient{});
    }
}

TextResult<RefreshOutcome> take_answer(AuthState& state, const AccountPlaces& places,
                                       const http::Response& response,
                                       const std::string& sent_token) {
    const int status = response.status;
    if (status == 401 || status == 403) {
        auth_log("ERROR", "REFRESH_FAILED", fmt::format("auth error status={}", status));
        TRY(drop_pair(state, places, std::nullopt));
        emit_auth_event(TokenRefreshFailed{fmt::format("Token rejected ({})", status)});
        set_auth_status(state, AuthStatus::ReauthRequired);
        return Unauthorized{};
    }
    if (!response.is_success()) {
        auth_log("ERROR", "REFRESH_FAILED", fmt::format("server error status={}", status));
        return Transient{};
    }
    auto answer = read_auth_response(response.body);
    if (!answer) return unusable_success(state, places, sent_token, answer.error().display());
    auto tokens = tokens_from_refresh_answer(std::move(*answer), state.config, places.clock);
    if (!tokens) {
        auth_log("ERROR", "REFRESH_FAILED",
                 tokens.error() == ExpiryProblem::AccessExpiry
                     ? "access token expiry failed validation"
                     : "refresh token expiry failed validation");
        TRY(drop_spent_pair(state, places, sent_token));
        return Transient{};
    }
    // A sign-out waits for this refresh; what it is about to remove must not be replaced.
    if (signing_out(state)) return Cancelled{};
    TRY(write_stored_tokens(*tokens, places.app_dir));
    state.last_sent_refresh_token.exchange(sent_token);
    const std::int64_t expires_at = tokens->access_token_expiry;
    auth_log("INFO", "REFRESH_SUCCESS",
             fmt::format("userId={}, expiresIn={}s", tokens->id,
                         expires_at - now_unix_secs(places.clock)));
    emit_auth_event(TokenRefreshed{expires_at});
    set_auth_status(state, AuthStatus::SignedIn);
    return Refreshed{expires_at};
}

// Whether the stored pair still needs the refresh once the lock is held: for
// a refused token, while it is still the stored one (else a caller that held
// the lock before has replaced it); otherwise, while it runs out within the lead.
bool still_needed(const AuthState& state, const AccountPlaces& places, const AuthTokens& stored,
                  const SecretText* refused_access_token) {
    if (refused_access_token != nullptr) {
        if (stored.access_token.reveal() == refused_access_token->reveal()) return true;
        auth_log("INFO", "REFRESH_SKIPPED", "refused token already replaced after lock");
        return false;
    }
    const auto lead = static_cast<std::int64_t>(state.config.refresh_lead_s);
    if (stored.access_token_expiry <= now_unix_secs(places.clock) + lead) return true;
    auth_log("INFO", "REFRESH_SKIPPED", "token still valid after lock");
    return false;
}

TextResult<RefreshOutcome> refresh_under_lock(AuthState& state, const AccountPlaces& places,
                                              const SecretText* refused_access_token) {
    auto stored = TRY(read_stored_tokens(places.app_dir));
    if (!stored) {
        auth_log("WARN", "REFRESH_FAILED", "no tokens in storage");
        return Cancelled{};
    }
    if (!still_needed(state, places, *stored, refused_access_token)) return Cancelled{};
    if (stored->refresh_token_expiry <= now_unix_secs(places.clock)) {
        auth_log("WARN", "REFRESH_FAILED", "refresh token expired");
        TRY(remove_stored_tokens(places.app_dir));
        emit_auth_event(UserSessionExpired{});
        set_auth_status(state, AuthStatus::ReauthRequired);
        return Unauthorized{};
    }
    const std::string sent_token = stored->refresh_token.reveal();
    if (state.last_sent_refresh_token.get() == sent_token) {
        auth_log("ERROR", "REFRESH_TOKEN_REUSE", "attempted to reuse already-sent token");
        TRY(drop_pair(state, places, std::nullopt));
        set_auth_status(state, AuthStatus::ReauthRequired);
        return Unauthorized{};
    }
    auto url = TRY(cloud_url(state.config, "/v1/auth/refresh"));
    auto response = send_refresh(state, places, url,
                                 json::to_text(RefreshBody{stored->refresh_token}), sent_token);
    if (!response) return std::move(response.error());
    return take_answer(state, places, *response, sent_token);
}

TextResult<RefreshOutcome> refresh_with_lock(AuthState& state, const AccountPlaces& places,
                                             const SecretText* refused_access_token) {
    if (signing_out(state)) {
        auth_log("WARN", "REFRESH_BLOCKED", "logout in progress");
        return Cancelled{};
    }
    const std::lock_guard refreshing(state.refresh_lock);
    return refresh_under_lock(state, places, refused_access_token);
}

}  // namespace

TextResult<RefreshOutcome> refresh_tokens(AuthState& state, const AccountPlaces& places) {
    return refresh_with_lock(state, places, nullptr);
}

TextResult<RefreshOutcome> refresh_refused_token(AuthState& state, const AccountPlaces& places,
                                                 const SecretText& refused_access_token) {
    return refresh_with_lock(state, places, &refused_access_token);
}

TextResult<bool> refresh_outcome_to_bool(const RefreshOutcome& outcome) {
    if (std::holds_alternative<Unauthorized>(outcome)) return false;
    if (std::holds_alternative<Transient>(outcome)) {
        return std::unexpected<std::string>("transient: retry");
    }
    return true;
}

}  // namespace tolvane::auth
