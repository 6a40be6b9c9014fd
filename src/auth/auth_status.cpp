#include "auth/auth_status.hpp"

#include "auth/auth_events.hpp"

namespace tolvane::auth {

void set_auth_status(AuthState& state, AuthStatus status) {
    if (state.status.exchange(status) != status) emit_auth_event(AuthStatusChanged{status});
}

}  // namespace tolvane::auth
