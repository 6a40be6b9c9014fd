#pragma once
// The routes of a stand-in: an exact method and path lead to a handler. A "*"
// segment of a route's path matches any one segment (a job id); failing both,
// the longest path prefix added for the method serves (routes whose paths carry
// names, such as a file's path). An exact route wins over a pattern. A path
// that no route serves is answered 404, a known path asked with another method
// 405, both with a JSON error body. A websocket route takes the upgrade
// requests to its path (with "*" segments as above); a plain request to it is
// answered like any path without an HTTP route.
//
// Filled before the server starts and read-only afterwards, so handlers may be
// called from every connection thread at once; a handler guards its own state.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "shared/exchange.hpp"
#include "shared/websocket_peer.hpp"

namespace tolvane::standins {

class RouteTable {
public:
    using Handler = std::function<StandinReply(const StandinRequest&)>;
    // Called on the connection's thread once the handshake is done, before the
    // server starts reading; the route keeps the peer for as long as it sends.
    using WebSocketHandler =
        std::function<void(const StandinRequest&, std::shared_ptr<WebSocketPeer>)>;

    // A second handler for the same method and path replaces the first.
    void add(std::string method, std::string path, Handler handler);
    // Serves every path that begins with `prefix` and has no exact route.
    void add_prefix(std::string method, std::string prefix, Handler handler);

    void add_websocket(std::string path, WebSocketHandler handler);

    StandinReply answer(const StandinRequest& request) const;
    // The websocket route of this path, or null.
    const WebSocketHandler* websocket(const std::string& path) const;

private:
    const Handler* find(const std::string& method, const std::string& path) const;
    const Handler* prefix_route(const std::string& method, std::string_view path) const;

    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    std::map<std::pair<std::string, std::string>, Handler> m_prefix_routes;
    std::map<std::string, WebSocketHandler> m_websockets;
};

}  // namespace tolvane::standins
