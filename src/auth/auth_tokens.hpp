#pragma once
// The signed-in account's token pair: the content of the encrypted token
// file and what `get_auth_tokens` / `save_auth_tokens` carry. Keys are
// snake_case, all five always written and required when read; the two tokens
// are `SecretText` so that no log line can show them.

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

#include "auth/secret_text.hpp"

namespace tolvane::auth {

struct AuthTokens {
    // The user id, from the access token's subject claim.
    std::string id;
    // Short-lived (typically an hour).
    SecretText access_token;
    // Unix seconds at which the access token expires.
    std::int64_t access_token_expiry = 0;
    // Long-lived and single-use: replaced on each refresh.
    SecretText refresh_token;
    // Unix seconds after which the refresh token is stale.
    std::int64_t refresh_token_expiry = 0;
};
BOOST_DESCRIBE_STRUCT(AuthTokens, (),
                      (id, access_token, access_token_expiry, refresh_token, refresh_token_expiry))

}  // namespace tolvane::auth
