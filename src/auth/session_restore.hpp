#pragma once
// Session restore at start-up (auth_initialize): is a user still signed in
// from an earlier run? The stored pair is checked (a spent refresh token
// signs the user out locally; an expired access token is refreshed first),
// the cloud service says who the access token belongs to (GET /v1/auth/me),
// and the user goes into AuthState::current_user and the crash-report user
// with the status SignedIn.
//
// A cloud service that cannot be asked keeps the session: no answer, a 5xx
// (the service is down, not refusing) or an unreadable 2xx restore the user
// as the cloud last named them (known_user.hpp), or with only the pair's id
// when nobody of that id is remembered, and the pair stays. Any other refusal
// (401, 403, ...) removes the token file: the user is signed out. A user the
// cloud names is remembered for the next offline start.
//
// Only the first call that finishes without an error restores; later ones
// answer a copy of current_user without a request. A call while another
// restores answers none at once (WARN "INITIALIZE" "already in progress");
// meanwhile sign-in and registration refuse to start (AuthState::initializing).
// Events: AuthLoadingStart ... AuthLoadingEnd around a restore, and between
// them UserSessionExpired (spent refresh token) or UserSessionRestored and
// AuthStatusChanged, besides those of the refresh.
//
// Errors (texts, AuthLoadingEnd sent all the same): the token store's read
// and removal texts; an error text of refresh_tokens.
// Threads: any but the main thread; blocks for the refresh and the request.

#include <optional>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

TextResult<std::optional<User>> restore_session(AuthState& state, const AccountPlaces& places);

}  // namespace tolvane::auth
