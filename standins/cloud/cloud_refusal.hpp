#pragma once
// The refusals every cloud route gives, with the {"error":{"message":…}} body
// the application reads.
//
// Threads: any; nothing is kept.

#include <string>

#include "shared/exchange.hpp"

namespace tolvane::standins::cloud {

StandinReply refusal(int status, std::string message);

// 400 "Invalid request body": a body that is not the route's request.
StandinReply bad_body();

// 401 "Invalid or expired access token": a missing, unknown or expired bearer token.
StandinReply bad_bearer();

}  // namespace tolvane::standins::cloud
