#pragma once
// Turning the cloud's answers into the account records: the token pair and
// user of a sign-in or registration, the pair of a refresh, the user of the
// current-user answer. Expiries are checked against a fresh clock reading:
// the access expiry must lie in [1, now + max_expiry_ahead_s], and so must
// the refresh expiry the application assigns (now + refresh_token_ttl_s).
//
// Threads: any; no I/O.

#include <expected>
#include <string_view>

#include "auth/auth_state.hpp"
#include "auth/auth_tokens.hpp"
#include "auth/cloud_messages.hpp"
#include "auth/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

struct SignedInAccount {
    AuthTokens tokens;
    User user;
};

// The user's name falls back to `fallback_name` when the answer has none.
// Errors: "Invalid access token expiry from server", "Invalid refresh token expiry".
TextResult<SignedInAccount> account_from_auth_response(CloudAuthResponse response,
                                                       const AuthConfig& config,
                                                       std::string_view fallback_name,
                                                       const Clock& clock);

enum class ExpiryProblem { AccessExpiry, RefreshExpiry };

// The refresh answer's pair; the user's other fields and the deletion are dropped.
std::expected<AuthTokens, ExpiryProblem> tokens_from_refresh_answer(CloudAuthResponse response,
                                                                    const AuthConfig& config,
                                                                    const Clock& clock);

// Name falls back to the server's e-mail up to its first "@"; the purge date
// counts only while the deletion is pending.
User user_from_me_response(const MeResponse& response);

// The text before the first "@", or all of it.
std::string_view local_part(std::string_view email);

}  // namespace tolvane::auth
