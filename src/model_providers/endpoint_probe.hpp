#pragma once
// The body of `test_model_provider`: asks an endpoint for its model list at
// its address (normalised by validate_endpoint_url) followed by "/models",
// and returns the ids in the order it listed them. It reads no stored
// provider, writes nothing and logs nothing.
//
// Errors, the first that applies: the address's own sentence (no request is
// made); KEY_OVER_PLAIN_HTTP_REFUSED when a key would travel in the clear to
// another machine (an unsaved address carries no permission to allow it);
// describe_request_error of a failed request; describe_endpoint_status for a
// status outside 200-299; "failed to read endpoint response: {}"; "Endpoint
// did not return JSON (is it OpenAI-compatible?): {}" (the reader's message);
// "Reached the endpoint, but it returned no models (is this an
// OpenAI-compatible server?)." when no element of "data" has a string "id".
// Threads: any; blocks for one exchange (at most `limits.exchange`).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "model_providers/endpoint_client.hpp"

namespace tolvane::model_providers {

struct ProbeLimits {
    std::chrono::milliseconds connect = ENDPOINT_CONNECT_LIMIT;
    // The whole exchange, the body included.
    std::chrono::milliseconds exchange{15000};
};

TextResult<std::vector<std::string>> list_endpoint_models(std::string_view base_url,
                                                          const std::optional<std::string>& api_key,
                                                          const ProbeLimits& limits = {});

}  // namespace tolvane::model_providers
