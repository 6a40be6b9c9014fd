#pragma once
// The account's part of the application's set-up: `AuthState` for the cloud
// service that TOLVANE_API_BASE_URL names (the stand-in's, in tests and local
// runs; an unset address leaves the cloud calls unconfigured), and the
// background token refresh when a token pair is stored.
//
// Threads: the set-up hook's, once. Errors: none; none and an unreadable
// token file alike mean signed out.

#include <memory>

namespace tolvane {
class ManagedState;
}

namespace tolvane::auth {

struct AuthState;
struct AccountPlaces;

std::shared_ptr<AuthState> manage_account(ManagedState& state, const AccountPlaces& places);

}  // namespace tolvane::auth
