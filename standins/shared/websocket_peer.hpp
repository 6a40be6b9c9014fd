#pragma once
// One accepted websocket connection as the route that took it sees it. The
// server reads the connection (answering pings and the closing handshake) on
// the connection's thread; a route keeps the peer and sends to it from any
// thread. Messages go out in the order they were sent.

#include <string>

namespace tolvane::standins {

class WebSocketPeer {
public:
    virtual ~WebSocketPeer() = default;
    // Queues one text message. False, and the message dropped, once the
    // connection has ended.
    virtual bool send_text(std::string text) = 0;
    // Ends the connection with a normal close once the queued messages are out.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

}  // namespace tolvane::standins
