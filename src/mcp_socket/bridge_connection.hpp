#pragma once
// One accepted connection of the bridge, read and written on the server's
// worker pool, each request handled on a request thread of its own: its
// requests are read, answered and written one after the other
// (keep-alive) until the peer closes, a read or a write fails, or the server
// stops. Nothing of a request outlives its answer: the parser, the request and
// the response are dropped once the answer is written, and the read buffer
// is given back when it is empty.
//
// Threads: the pool's and the request threads; one step of a connection runs
// at a time. Kept out of bridge_server.hpp because it brings in Asio.

#include <boost/asio/local/stream_protocol.hpp>
#include <chrono>

namespace tolvane {
class RequestThreads;
}  // namespace tolvane

namespace tolvane::mcp_socket {

struct BridgeState;
class OpenConnections;

// What every connection of one server shares; it outlives them all (the
// server joins its pool and its request threads before it goes).
struct ConnectionServices {
    const BridgeState& state;
    OpenConnections& connections;
    RequestThreads& request_threads;
    // A request whose head and body have not all arrived this long after its
    // first byte closes the connection.
    std::chrono::milliseconds read_limit;
};

// Checks that the peer runs as the same user, then serves the connection until
// it ends. Waiting for the first byte of the next request has no read limit;
// the head and idle limits of `connections` close a connection that waits too long.
void serve_connection(boost::asio::local::stream_protocol::socket socket,
                      const ConnectionServices& services);

}  // namespace tolvane::mcp_socket
