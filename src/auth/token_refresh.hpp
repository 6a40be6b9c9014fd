#pragma once
// Trading the stored refresh token for a new pair: the one place that does
// it. The cloud's refresh tokens are single-use, so every refresh of the
// process runs under AuthState::refresh_lock, held from before the store is
// read until the new pair is stored; a caller that waited finds the fresh
// pair and stands down, and the token sent by the last successful refresh is
// never sent again (the reuse guard). A sign-out in progress stops a refresh
// before the lock, before each attempt and before anything is stored.
//
// Outcomes:
// - Refreshed: a new pair was received, checked and stored (status SignedIn);
// - Unauthorized: the refresh token is spent, expired or refused (401/403);
//   the stored pair is removed and the status is ReauthRequired;
// - Transient: no answer, a status other than 2xx/401/403, or an answer whose
//   expiry fails the check; worth asking again after `retry_after`;
// - Cancelled: nothing to do (a sign-out runs, nothing is stored, or the
//   access token has more than refresh_lead_s left once the lock is held;
//   for refresh_refused_token, the stored access token is no longer the
//   refused one).
// Only a send that provably never reached the service (no connection, TLS
// handshake refused) is tried again, up to four attempts two seconds apart on
// `places.clock`: any other failure may have spent the token. A 2xx whose
// pair cannot be used has spent it too, so the stored pair is removed then.
//
// Errors (texts): the token store's texts unchanged; "Failed to parse refresh
// response: {}" with the reader's text for an unreadable 2xx answer.
// Threads: any but the main thread; blocks for the lock and the exchange.

#include <chrono>
#include <cstdint>
#include <variant>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/secret_text.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

struct Refreshed {
    // The new access token's expiry, Unix seconds.
    std::int64_t expires_at = 0;
};
struct Unauthorized {};
struct Transient {
    std::chrono::seconds retry_after{5};
};
struct Cancelled {};

using RefreshOutcome = std::variant<Refreshed, Unauthorized, Transient, Cancelled>;

inline constexpr int REFRESH_ATTEMPTS = 4;
inline constexpr std::chrono::seconds REFRESH_RETRY_PAUSE{2};

TextResult<RefreshOutcome> refresh_tokens(AuthState& state, const AccountPlaces& places);

// The status the cloud answers a request whose access token it refuses.
inline constexpr int TOKEN_REFUSED_STATUS = 401;

// The refresh after the cloud answered 401 to `refused_access_token`: the
// cloud can end a session before its stored expiry (a restart, a revoked
// token), so it runs whatever that expiry says. Callers refused together share
// one refresh: once the lock is held, a stored token other than the refused
// one was put there by the refresh before, and this one stands down (Cancelled).
TextResult<RefreshOutcome> refresh_refused_token(AuthState& state, const AccountPlaces& places,
                                                 const SecretText& refused_access_token);

// What auth_refresh_token answers: Refreshed and Cancelled true, Unauthorized
// false, Transient the error "transient: retry".
TextResult<bool> refresh_outcome_to_bool(const RefreshOutcome& outcome);

}  // namespace tolvane::auth
