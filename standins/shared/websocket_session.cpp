#include "shared/websocket_session.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>

namespace tolvane::standins {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Every operation on the stream runs on the session's own io_context, which
// only the connection's thread runs; senders on other threads queue and post.
class BeastPeer final : public WebSocketPeer, public std::enable_shared_from_this<BeastPeer> {
public:
    BeastPeer() = default;

    websocket::stream<tcp::socket>& stream() { return m_stream; }
    asio::io_context& io() { return m_io; }

    bool send_text(std::string text) override {
        {
            std::lock_guard lock(m_mutex);
            if (!m_open) return false;
            m_outgoing.push_back(std::move(text));
        }
        asio::post(m_io, [self = shared_from_this()] { self->pump(); });
        return true;
    }

    void close() override {
        {
            std::lock_guard lock(m_mutex);
            if (!m_open) return;
            m_closing = true;
        }
        asio::post(m_io, [self = shared_from_this()] { self->pump(); });
    }

    bool is_open() const override {
        std::lock_guard lock(m_mutex);
        return m_open;
    }

    void read_next() {
        m_stream.async_read(m_incoming, [self = shared_from_this()](auto error, std::size_t) {
            if (error) {
                self->end();
                return;
            }
            self->m_incoming.clear();  // what a client says is not listened to
            self->read_next();
        });
    }

    void end() {
        {
            std::lock_guard lock(m_mutex);
            m_open = false;
            m_outgoing.clear();
        }
        boost::system::error_code ignored;
        m_stream.next_layer().cancel(ignored);
    }

private:
    // Runs on the io thread: starts the next write, or the close once all is out.
    void pump() {
        if (m_writing) return;
        std::unique_lock lock(m_mutex);
        if (!m_open) return;
        if (m_outgoing.empty()) {
            if (!m_closing || m_close_sent) return;
            m_close_sent = true;
            lock.unlock();
            m_stream.async_close(websocket::close_code::normal, [](auto) {});
            return;
        }
        m_current = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        lock.unlock();
        m_writing = true;
        m_stream.text(true);
        m_stream.async_write(asio::buffer(m_current),
                             [self = shared_from_this()](auto error, std::size_t) {
                                 self->m_writing = false;
                                 if (error) {
                                     self->end();
                                     return;
                                 }
                                 self->pump();
                             });
    }

    asio::io_context m_io;
    websocket::stream<tcp::socket> m_stream{m_io};
    boost::beast::flat_buffer m_incoming;

    mutable std::mutex m_mutex;
    std::deque<std::string> m_outgoing;
    bool m_open = true;
    bool m_closing = false;
    // Touched on the io thread only.
    std::string m_current;
    bool m_writing = false;
    bool m_close_sent = false;
};

}  // namespace

void serve_websocket(tcp::socket& socket,
                     const boost::beast::http::request<boost::beast::http::string_body>& upgrade,
                     const StandinRequest& request, const RouteTable::WebSocketHandler& route) {
    auto peer = std::make_shared<BeastPeer>();
    boost::system::error_code error;
    const int handle = socket.release(error);
    if (error) return;
    peer->stream().next_layer().assign(tcp::v4(), handle, error);
    if (error) {
        socket.assign(tcp::v4(), handle, error);
        return;
    }
    // Known to the route before the handshake's answer goes out: a client that acts on the
    // answer at once (queues a job) never misses what follows; sends wait until the io runs.
    route(request, peer);
    peer->stream().accept(upgrade, error);
    if (!error) {
        peer->read_next();
    } else {
        peer->end();
    }
    // Until the connection ends; after a failed handshake only the sends the route
    // already posted run, and they end at once, so none is left holding the peer.
    peer->io().run();
    peer->end();
    // The connection goes back to the caller's socket, which the server closes
    // under its own bookkeeping.
    const int returned = peer->stream().next_layer().release(error);
    socket.assign(tcp::v4(), returned, error);
}

}  // namespace tolvane::standins
