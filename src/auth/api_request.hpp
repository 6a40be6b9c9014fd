#pragma once
// The authenticated cloud API call behind `api_request`: the endpoint is
// appended to the cloud's base address, the stored access token goes with
// it, and an answer 401 to a request that carried a token is met by one
// refresh (refresh_refused_token, whatever the stored expiry says) and one
// more attempt with whatever token is stored then. A refresh that ends
// Refreshed or Cancelled leads to the second attempt, whose answer or error
// is the result; Unauthorized or Transient give back the first 401 as it came. A 401 without a
// token is returned as is, with no refresh. The token store is read afresh before each attempt; a
// read that fails counts as no token and is not reported.
//
// Before anything is read or sent the endpoint must pass check_api_endpoint
// and the base address cloud_url (https, or http on loopback), so that the
// token never leaves for another host or in the clear.
//
// Errors (texts): "Invalid endpoint: {}"; cloud_url's texts; the texts of
// execute_api_request; the error text of refresh_tokens.
// Logs one line, INFO "retrying after refresh" with event=API_401_DETECTED
// and the endpoint, when a 401 leads to a refresh.
// Threads: any but the main thread; blocks for the exchanges and the refresh.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/secret_text.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

// One exchange with the token given (none when signed out).
using CloudAttempt =
    std::function<KindedResult<ApiResponse>(const std::optional<SecretText>& access_token)>;

// The token and retry rule above around any exchange with the cloud (the
// image client brings its own time limit and failure texts): the stored
// token, and after a 401 to an attempt that carried one, one refresh and one
// more attempt. `endpoint` only names the request in the retry's log line.
// Errors: the attempt's texts and the error text of refresh_tokens.
KindedResult<ApiResponse> with_token_refresh(AuthState& state, const AccountPlaces& places,
                                             std::string_view endpoint,
                                             const CloudAttempt& attempt);

KindedResult<ApiResponse> request_cloud_api(AuthState& state, std::string_view endpoint,
                                            std::string_view method,
                                            const std::optional<std::string>& body,
                                            const AccountPlaces& places);

}  // namespace tolvane::auth
