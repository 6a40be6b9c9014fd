#pragma once
// GET /res/v1/web/search: the key is read from X-Subscription-Token, as the
// search service reads it (a missing or wrong key is refused 401), and the
// answer holds `count` results (at most 20; 20 when the query names none)
// made from the query, or taken from the stand-in's own list when it has
// one. Each search is noted in the search log, without the key.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/entry_log.hpp"
#include "shared/route_table.hpp"
#include "web_search/search_messages.hpp"

namespace tolvane::standins::web_search {

inline constexpr std::string_view SEARCH_PATH = "/res/v1/web/search";
inline constexpr std::size_t MAX_COUNT = 20;

// One search as the route saw it.
struct SearchEntry {
    std::optional<std::string> query;
    // The count parameter as sent, undecoded into a number.
    std::optional<std::string> count;
    std::optional<std::string> accept;
    bool key_accepted = false;
    // Whether the key also came as "Authorization: Bearer <key>".
    bool bearer_sent = false;
};

using SearchLog = EntryLog<SearchEntry>;

struct SearchRouteOptions {
    // The accepted key; nullopt: any key that is not empty.
    std::optional<std::string> api_key;
    // nullopt: results made from the query.
    std::optional<std::vector<PageResult>> results;
};

void add_search_route(RouteTable& routes, SearchRouteOptions options,
                      std::shared_ptr<SearchLog> log);

}  // namespace tolvane::standins::web_search
