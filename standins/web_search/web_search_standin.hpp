#pragma once
// The web search stand-in: the search route on one loopback port, with the
// shared server's request log and fault script (search_faults.hpp names the
// usual ones). Started in the calling process (tests) or by
// tolvane-web-search-standin.
//
// Errors: the server's IoError when the port cannot be bound. Threads: the
// accessors may be used from any thread while it runs.

#include <memory>
#include <optional>
#include <string>

#include "infra/result.hpp"
#include "shared/standin_server.hpp"
#include "web_search/search_faults.hpp"
#include "web_search/search_route.hpp"

namespace tolvane::standins::web_search {

struct WebSearchStandinOptions {
    unsigned short port = 0;
    SearchRouteOptions route;
    std::shared_ptr<DelayTimer> delay_timer;  // null: the steady clock
};

class WebSearchStandin {
public:
    static Result<std::unique_ptr<WebSearchStandin>> start(WebSearchStandinOptions options = {});

    // "http://127.0.0.1:<port>": the address the search client is configured with.
    std::string base_url() const;
    StandinServer& server() { return *m_server; }
    SearchLog& searches() { return *m_searches; }
    // Every search from now on meets this fault, until the script is cleared.
    void script(SearchFault fault);

    void stop() { m_server->stop(); }

private:
    WebSearchStandin() = default;

    std::shared_ptr<SearchLog> m_searches = std::make_shared<SearchLog>();
    std::unique_ptr<StandinServer> m_server;
};

}  // namespace tolvane::standins::web_search
