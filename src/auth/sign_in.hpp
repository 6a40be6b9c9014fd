#pragma once
// Sign-in and registration with the cloud service. A success leaves the
// pair in the token file, the user in AuthState::current_user, remembered
// (known_user.hpp) and as the crash-report user, the status SignedIn and the
// background refresh running on `places.background` (refresh_loop.hpp); a
// failure stores nothing and changes nothing but the lock.
// Progress goes out as "auth-event": AuthLoadingStart, then UserLoggedIn
// (sign-in: not for an account pending deletion) and AuthStatusChanged on
// success or AuthError on a refusal, and always AuthLoadingEnd.
//
// Errors (texts, shown as they are):
// - "Authentication operation already in progress" (another sign-in or
//   registration holds operation_lock; nothing emitted), "Please wait for
//   initialization to complete" (session restore runs; nothing emitted);
// - a refused request: the error body's message, else "Login failed" /
//   "Registration failed"; the registration's sessionless creation message;
// - the transport texts of cloud_request.hpp (of the kind unavailable) and
//   its address texts; "Failed to parse login response: {}" and the
//   registration answer's texts of cloud_messages.hpp; the expiry texts of
//   account_conversion.hpp;
// - "Failed to save authentication tokens" (the store's own text is logged).
// Threads: any but the main thread; blocks for the whole exchange.

#include <string_view>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/secret_text.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

KindedResult<User> sign_in(AuthState& state, std::string_view email, const SecretText& password,
                           const AccountPlaces& places);

KindedResult<User> register_account(AuthState& state, std::string_view email,
                                    const SecretText& password, std::string_view name,
                                    bool agreements_accepted, const AccountPlaces& places);

}  // namespace tolvane::auth
