#pragma once
// The cloud connectivity check behind `check_cloud_server_connectivity`: one
// GET of cloud_url's address for "/" (cloud_request.hpp), without a token,
// within a fixed limit (five seconds; a parameter so that tests can use a
// small one). The answer always says whether the service answered 2xx, a
// message, and the base address exactly as configured:
//   "Cloud server connected ({})"          2xx; the top-level "version" string,
//                                          "unknown" when the body is no JSON
//                                          object with a string there
//   "Cloud server responded with status {}" any other status, as "503 Service
//                                          Unavailable"; the body is not read
//   "Cloud server connection timeout"      the limit ran out before an answer
//   "Cloud server unreachable: {}"         any other failure, the HTTP
//                                          client's description, or
//                                          cloud_url's refusal of the base
//                                          address (nothing is sent)
// Nothing is logged. Threads: any; blocks for the exchange (blocking pool).

#include <chrono>

#include "auth/auth_state.hpp"
#include "auth/records.hpp"

namespace tolvane::auth {

inline constexpr std::chrono::milliseconds CONNECTIVITY_TIME_LIMIT{5000};

ConnectivityResult check_cloud_connectivity(
    const AuthState& state, std::chrono::milliseconds time_limit = CONNECTIVITY_TIME_LIMIT);

}  // namespace tolvane::auth
