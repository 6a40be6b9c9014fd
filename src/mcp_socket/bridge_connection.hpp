#pragma once
// One accepted connection of the bridge, served on the server's worker pool:
// its requests are read, answered and written one after the other
// (keep-alive) until the peer closes, a read or a write fails, or the server
// stops. Nothing of a request outlives its answer: the parser, the request and
// the response are dropped once the answer is written, and the read buffer
// is given back when it is empty.
//
// Threads: the pool's; one step of a connection runs at a time. Kept out of
// bridge_server.hpp because it brings in Asio.

#include <boost/asio/local/stream_protocol.hpp>
#include <chrono>
#include <mutex>
#include <set>

namespace tolvane::mcp_socket {

struct BridgeState;

// The sockets of one server that are open, and whether it is stopping.
// Threads: any.
class OpenConnections {
public:
    // Registers an accepted socket; false once stopping (the caller closes it).
    bool add(int handle);
    bool stopping() const;
    // Ends reading on every open connection: an idle one closes at once, one
    // in flight still writes its answer. Later adds are refused.
    void stop();
    // Closes the socket and forgets it, under the lock stop() takes, so that
    // stop never shuts down a descriptor the system has handed out again.
    void close(boost::asio::local::stream_protocol::socket& socket);

private:
    mutable std::mutex m_mutex;
    std::set<int> m_handles;
    bool m_stopping = false;
};

// Checks that the peer runs as the same user, then serves the connection until
// it ends. A request whose head and body have not all arrived `read_limit`
// after its first byte closes the connection; waiting for the first byte of
// the next request has no limit. `state` and `connections` outlive every
// connection (the server joins its pool before they go).
void serve_connection(boost::asio::local::stream_protocol::socket socket, const BridgeState& state,
                      OpenConnections& connections, std::chrono::milliseconds read_limit);

}  // namespace tolvane::mcp_socket
