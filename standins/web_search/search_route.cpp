#include "web_search/search_route.hpp"

#include <algorithm>
#include <charconv>

#include "infra/json/codec.hpp"

namespace tolvane::standins::web_search {
namespace {

// The whole text must be a number: "5" gives 5, "0" gives 0 and "50" is cut to 20. Text such as
// "5x", "-1", an empty string or a number too large for the type falls back to 20 instead of
// failing the request.
std::size_t count_asked(const std::optional<std::string>& text) {
    if (!text) return MAX_COUNT;
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    if (error != std::errc{} || end != text->data() + text->size()) return MAX_COUNT;
    return std::min(count, MAX_COUNT);
}

// Numbers start at 1 and the text depends on the query and position alone, so the same search
// gives the same results.
std::vector<PageResult> made_from(std::string_view query, std::size_t count) {
    std::vector<PageResult> results;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        results.push_back({"Result " + n + " for " + std::string(query),
                           "https://search.example/" + n,
                           "Page " + n + " about " + std::string(query) + "."});
    }
    return results;
}

}  // namespace

void add_search_route(RouteTable& routes, SearchRouteOptions options,
                      std::shared_ptr<SearchLog> log) {
    routes.add("GET", std::string(SEARCH_PATH),
               [options = std::move(options), log = std::move(log)](const StandinRequest& request) {
                   const auto token = request.header("X-Subscription-Token");
                   const bool accepted =
                       token && !token->empty() && (!options.api_key || *token == *options.api_key);
                   const auto authorization = request.header("Authorization");
                   // Without a token the bearer flag stays false, whatever the Authorization
                   // header holds.
                   SearchEntry entry{request.query_value("q"), request.query_value("count"),
                                     std::nullopt, accepted,
                                     token && authorization == "Bearer " + std::string(*token)};
                   if (auto accept = request.header("Accept")) entry.accept = std::string(*accept);
                   // Recorded before the refusal below, so refused searches appear in the log as
                   // well.
                   log->record(entry);
                   if (!accepted) return StandinReply::json(401, json::to_text(RefusalAnswer{}));

                   const std::size_t count = count_asked(entry.count);
                   const std::string query = entry.query.value_or("");
                   SearchAnswer answer{.query = {query}};
                   if (options.results) {
                       answer.web.results = *options.results;
                       // Only ever shortens: with a list of 3 and a count of 5, the 3 are returned
                       // without empty padding.
                       if (answer.web.results.size() > count) answer.web.results.resize(count);
                   } else {
                       answer.web.results = made_from(query, count);
                   }
                   return StandinReply::json(200, json::to_text(answer));
               });
}

}  // namespace tolvane::standins::web_search
