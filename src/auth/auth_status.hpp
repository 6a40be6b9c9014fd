#pragma once
// The one writer of AuthState::status: stores the new coarse status and,
// only when it differs from the stored one, sends AuthStatusChanged (after
// the value is replaced, outside its lock). Never fails; any thread.

#include "auth/auth_state.hpp"

namespace tolvane::auth {

void set_auth_status(AuthState& state, AuthStatus status);

}  // namespace tolvane::auth
