#pragma once
// The server side of an accepted websocket upgrade, for the stand-in server's
// connection threads only (it brings Beast's headers with it).

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "shared/route_table.hpp"

namespace tolvane::standins {

// Completes the handshake of `upgrade` on `socket`, hands the route its peer
// and reads until the connection ends; returns with `socket` owning its
// connection again, for the caller to close. Errors end the session quietly.
void serve_websocket(boost::asio::ip::tcp::socket& socket,
                     const boost::beast::http::request<boost::beast::http::string_body>& upgrade,
                     const StandinRequest& request, const RouteTable::WebSocketHandler& route);

}  // namespace tolvane::standins
