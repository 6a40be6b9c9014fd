#pragma once
// Sign-out: tells the cloud service (its answer only logged), removes the
// token file and the last known user (known_user.hpp), returns AuthState to
// signed out (the crash-report user cleared, the background refresh
// cancelled), then emits UserLoggedOut and AuthStatusChanged. It waits once
// for a refresh in flight so that no refresh stores a pair after the file is
// gone; a second sign-out meanwhile returns success at once (WARN "LOGOUT"
// "already in progress").
//
// Errors: the token store's removal text; the state in memory is then left
// as it was and nothing is emitted, so that the sign-out can be retried.
// Threads: any but the main thread; blocks for the cloud request.

#include <filesystem>

#include "auth/auth_state.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

TextResult<void> sign_out(AuthState& state, const std::filesystem::path& app_dir);

}  // namespace tolvane::auth
