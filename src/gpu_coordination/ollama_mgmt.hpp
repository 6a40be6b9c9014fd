#pragma once
// The only code that speaks to the native management API of a coordinated
// chat backend of the Ollama dialect: reading its version, its wake sizes and
// its loaded models, and telling it to unload a model. One request per call,
// never retried, never logged, never carrying a credential (no Authorization
// header, whatever key the provider has). The caller picks the root (see
// management_root.hpp) and the client: the probe client for the reads, the
// unload client for the unload.
//
// The request address is the root without its trailing slashes (and without
// any user information) followed by the route; it names the request in every
// error text:
//   "could not reach {url}: {error}"            no answer (a read's time-out too)
//   "{url} did not answer within 120s — the backend may be mid-swap."
//                                               the unload ran out of time
//   "{url} answered {status}"                   outside 200-299, 3xx included;
//                                               "404 Not Found"
//   "{url} did not return JSON: {reason}"       a body that is not one JSON document
//   "{url} returned no version field"           fetch_version only
// Errors are http::HttpError values whose message is that text: `kind` keeps
// how the exchange failed and `answered_status` the status the backend gave
// (0 when none), which is what decides a missing route, never the digits of
// the text (a host on port 14045 has "404" in every message).
//
// Threads: stateless; calls may run side by side from any thread and block
// for the whole exchange (run them off the main thread).

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "gpu_coordination/bounded_client.hpp"
#include "gpu_coordination/ollama_answers.hpp"

namespace tolvane::gpu_coordination {

template <class T>
using ManagementResult = std::expected<T, http::HttpError>;

// A backend that serialises model transitions answers an unload only after
// the swap in progress has finished, so the unload gets far longer than a read.
inline constexpr ClientLimits UNLOAD_LIMITS{.connect = std::chrono::seconds(3),
                                            .overall = std::chrono::seconds(120)};

// The client of one unload run, used for every model of that run. Tests
// shorten the limits; the time-out text always names the 120 s budget.
BoundedClient build_unload_client(ClientLimits limits = UNLOAD_LIMITS);

// GET root/api/version: the version as written, trimmed; any non-blank text counts.
ManagementResult<std::string> fetch_version(const BoundedClient& client, std::string_view root);
// GET root/api/tags; a body without a "models" array is an empty catalogue.
ManagementResult<WakeSizeCatalogue> fetch_wake_sizes(const BoundedClient& client,
                                                     std::string_view root);
// GET root/api/ps in the backend's order; a body without a "models" array is an empty list.
ManagementResult<std::vector<LoadedModel>> list_loaded_models(const BoundedClient& client,
                                                              std::string_view root);
// POST root/api/chat with exactly {"keep_alive":0,"messages":[],"model":<model>}
// as application/json. True when the backend confirmed the unload, false for
// any other well-formed answer.
ManagementResult<bool> request_unload(const BoundedClient& client, std::string_view root,
                                      std::string_view model);

// The backend answered 404 or 405: it does not have the route.
bool is_missing_route(const http::HttpError& error);

struct ResidencySplit {
    std::vector<LoadedModel> to_attempt;
    std::vector<LoadedModel> skipped;
};

// Models whose state word says they hold no VRAM are skipped; a model without
// a word (stock servers) or with any other word is attempted. Order is kept.
ResidencySplit split_by_residency(std::vector<LoadedModel> models);

}  // namespace tolvane::gpu_coordination
