/*
 * Wires the search route, its log and the shared server into one object, and scripts faults on
 * that same route.
 */
#include "web_search/web_search_standin.hpp"

namespace tolvane::standins::web_search {

Result<std::unique_ptr<WebSearchStandin>> WebSearchStandin::start(WebSearchStandinOptions options) {
    std::unique_ptr<WebSearchStandin> standin(new WebSearchStandin());
    RouteTable routes;
    add_search_route(routes, std::move(options.route), standin->m_searches);
    standin->m_server =
        TRY(StandinServer::start(std::move(routes), {options.port, options.delay_timer}));
    return standin;
}

std::string WebSearchStandin::base_url() const {
    return m_server->url("");
}

void WebSearchStandin::script(SearchFault fault) {
    m_server->faults().set("GET", std::string(SEARCH_PATH), search_fault(fault));
}

}  // namespace tolvane::standins::web_search
