/*
 * Builds the shared account state from the environment, registers it and returns it. The
 * background refresh starts last, and only if the read succeeded and found a pair, so the loop
 * begins on registered state.
 */
#include "auth/account_setup.hpp"

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/refresh_loop.hpp"
#include "auth/token_store.hpp"
#include "infra/environment.hpp"
#include "infra/managed_state.hpp"

namespace tolvane::auth {

std::shared_ptr<AuthState> manage_account(ManagedState& state, const AccountPlaces& places) {
    auto auth = std::make_shared<AuthState>(make_auth_config(env_text(API_BASE_URL_VARIABLE)));
    state.manage(auth);
    // Only a stored pair starts the background refresh.
    if (auto stored = read_stored_tokens(places.app_dir); stored && *stored) {
        spawn_refresh_loop(*auth, places);
    }
    return auth;
}

}  // namespace tolvane::auth
