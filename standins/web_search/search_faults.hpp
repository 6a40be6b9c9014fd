#pragma once
// The faults a test or the program scripts on the search route by name: a
// slow answer, the refusals 401, 429 and 500, and a body that is not JSON.

#include <chrono>
#include <optional>
#include <string_view>

#include "shared/fault_script.hpp"

namespace tolvane::standins::web_search {

enum class SearchFault { Slow, Unauthorized, RateLimited, ServerError, Malformed };

// "slow", "unauthorized", "rate-limited", "server-error", "malformed".
std::optional<SearchFault> search_fault_named(std::string_view name);

// The scripted answer; a slow one is the normal answer after `delay`.
Fault search_fault(SearchFault kind, std::chrono::milliseconds delay = std::chrono::seconds(30));

}  // namespace tolvane::standins::web_search
