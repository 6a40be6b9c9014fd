#pragma once
// The background refresh: while a user is signed in, one loop per process
// sleeps until refresh_lead_s before the stored access token expires, calls
// refresh_tokens, and backs off 5, 10, 30, 60, then 300 s after each failure
// in a row (reset by Refreshed or Cancelled). Every cycle reads the token
// file afresh; the loop keeps nothing from one cycle to the next and emits
// no events of its own (refresh_tokens does), only log lines.
//
// A run ends for good when no pair is stored (or the file is unreadable),
// when the cloud refuses the refresh token (Unauthorized), or when its token
// is cancelled during a wait (sign-out takes it out of
// AuthState::refresh_loop_cancel). A supervisor around the run catches a
// fault escaping it, logs it and starts a fresh run 60 s later unless
// cancelled meanwhile; when it ends it empties the slot and clears
// AuthState::refresh_loop_running, so that the next sign-in, registration or
// application start can start a new loop.
//
// Errors: none reach the caller. Threads: spawn from any thread; the loop
// runs on `places.background`'s executor and waits on its clock. `state` and
// the clocks must outlive the loop (the application's live until the process
// ends).

#include <array>
#include <chrono>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"

namespace tolvane::auth {

inline constexpr std::array<std::chrono::seconds, 5> REFRESH_BACKOFF{
    std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(30),
    std::chrono::seconds(60), std::chrono::seconds(300)};
inline constexpr std::chrono::seconds REFRESH_RESTART_DELAY{60};

// Starts the supervisor with a new token on `places.background` unless a loop
// runs already (DEBUG "refresh loop already running, skipping spawn"). Places
// without a background start nothing.
void spawn_refresh_loop(AuthState& state, const AccountPlaces& places);

}  // namespace tolvane::auth
