/*
 * Turns a fault's name into an enumerator, and an enumerator into the scripted answer that the
 * server's fault script takes. An unknown name gives nullopt, leaving the caller to report it.
 */
#include "web_search/search_faults.hpp"

namespace tolvane::standins::web_search {

std::optional<SearchFault> search_fault_named(std::string_view name) {
    if (name == "slow") return SearchFault::Slow;
    if (name == "unauthorized") return SearchFault::Unauthorized;
    if (name == "rate-limited") return SearchFault::RateLimited;
    if (name == "server-error") return SearchFault::ServerError;
    if (name == "malformed") return SearchFault::Malformed;
    return std::nullopt;
}

// The delay is used for the slow fault alone, which sets no status or body; the others ignore it
// and set both.
Fault search_fault(SearchFault kind, std::chrono::milliseconds delay) {
    Fault fault;
    switch (kind) {
        case SearchFault::Slow:
            fault.delay = delay;
            break;
        case SearchFault::Unauthorized:
            fault.status = 401;
            fault.body = R"({"type":"ErrorResponse","error":{"status":401}})";
            break;
        case SearchFault::RateLimited:
            fault.status = 429;
            fault.body = R"({"type":"ErrorResponse","error":{"status":429}})";
            break;
        case SearchFault::ServerError:
            fault.status = 500;
            fault.body = "search backend unavailable";
            fault.headers = {{"Content-Type", "text/plain"}};
            break;
        case SearchFault::Malformed:
            // The status says success and the JSON stops in mid-object, so a client meets the
            // failure when it parses the body.
            fault.status = 200;
            fault.body = R"({"web":{"results":[{"title":)";
            break;
    }
    return fault;
}

}  // namespace tolvane::standins::web_search
