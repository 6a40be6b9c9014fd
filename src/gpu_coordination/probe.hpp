#pragma once
// Fingerprinting a chat endpoint: at most two bounded requests, one after
// the other, that always end in a record and never in an error.
//
// With a management root, GET root/api/version; an answer with a non-blank
// "version" text makes the endpoint the Ollama dialect, whose wake sizes are
// then read from root/api/tags (a failure there leaves the catalogue empty).
// Otherwise, or without a root, GET base/models, which alone carries the
// provider's API key as a bearer token: a 2xx makes it opaque, anything else
// unreachable with the reason in `error`:
//   "No response from {url} within 5s."   the request ran out of time
//   "Could not reach {url}."              no connection
//   "Probe of {url} failed: {error}"      any other failure before a status
//   "{url} answered {status}"             outside 200-299, redirects included
// A fall-back from the version request and a failed catalogue are logged at
// DEBUG under "gpu". No address in a record, a message or a log line keeps
// its user information.
//
// Threads: any; probe_backend blocks for the whole exchange (at most two
// overall limits), so run it off the main thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "gpu_coordination/bounded_client.hpp"
#include "gpu_coordination/capability.hpp"
#include "infra/clock.hpp"
#include "infra/http/http_response.hpp"

namespace tolvane::gpu_coordination {

inline constexpr ClientLimits PROBE_LIMITS{.connect = std::chrono::seconds(3),
                                           .overall = std::chrono::seconds(5)};

// The client of probes and management reads. Tests shorten the limits; the
// time-out sentence always names the 5 s budget.
BoundedClient build_probe_client(ClientLimits limits = PROBE_LIMITS);

// The `error` of a models request that got no answer (time-out first, then
// connection, then anything else).
std::string describe_probe_error(std::string_view url, const http::HttpError& error);

// `probed_at` of the record is `clock`'s monotonic reading when the probe starts.
BackendCapabilities probe_backend(const BoundedClient& client,
                                  const std::optional<std::string>& management_root,
                                  std::string_view base_url,
                                  const std::optional<std::string>& api_key, const Clock& clock);

}  // namespace tolvane::gpu_coordination
