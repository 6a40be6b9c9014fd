#include "mcp_socket/bridge_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>

#include "infra/exception_text.hpp"
#include "infra/large_blocks.hpp"
#include "infra/log.hpp"
#include "infra/request_threads.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/open_connections.hpp"
#include "mcp_socket/peer_credentials.hpp"
#include "mcp_socket/router.hpp"
#include "mcp_wire/request_limits.hpp"

namespace tolvane::mcp_socket {

namespace http = boost::beast::http;
using LocalStream = boost::asio::local::stream_protocol;

namespace {

// The body is moved, never copied: a write's content exists once per stage.
BridgeRequest to_bridge_request(http::request<http::string_body> message, bool body_too_large) {
    const std::string_view target = message.target();
    const std::size_t question = target.find('?');
    BridgeRequest request;
    request.method = std::string(message.method_string());
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    for (const auto& field : message) {
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.body_too_large = body_too_large;
    return request;
}

http::response<http::string_body> to_message(BridgeResponse response, unsigned version,
                                             bool keep_alive) {
    http::response<http::string_body> message{static_cast<http::status>(response.status), version};
    if (!response.content_type.empty())
        message.set(http::field::content_type, response.content_type);
    message.body() = std::move(response.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    return message;
}

// Runs the route; a handler that throws is answered with the generic failure,
// unless it had already answered.
void answer(const BridgeState& state, BridgeRequest request, Reply reply) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply once = [answered, reply = std::move(reply)](BridgeResponse response) {
        if (!answered->exchange(true)) reply(std::move(response));
    };
    try {
        dispatch_request(state, std::move(request), once);
    } catch (...) {
        log::write(log::Level::Error, "mcp", "bridge handler threw",
                   {{"event", "MCP_HANDLER_EXCEPTION"},
                    {"error", exception_text(std::current_exception())}});
        once(BridgeError::generic_failure().into_response());
    }
}

// The threads of a burst share the allocator's arenas, where what they freed
// lies scattered between blocks still in use and stays resident; the answer
// that ends a burst (no other request is being handled) gives it back first.
void give_back_after_burst(const RequestThreads& request_threads) {
    if (request_threads.running() <= 1) give_back_freed_memory();
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(LocalStream::socket socket, const ConnectionServices& services)
        : m_socket(std::move(socket)), m_services(services), m_deadline(m_socket.get_executor()) {}

    // An idle connection waits for the first byte of its next request until
    // the idle limit closes it (the sidecar keeps its connections for the
    // next call), a new one until the head limit does; from that byte on, the
    // request's head has the head limit to arrive, and the whole request the
    // read limit.
    void await_request() {
        if (m_buffer.size() > 0) return read_header();
        m_socket.async_wait(LocalStream::socket::wait_read,
                            [self = shared_from_this()](boost::system::error_code error) {
                                if (error) return self->close();
                                // The system may say the socket is readable when what it
                                // announced has already been read with the request before:
                                // the connection is still idle, no request on its way.
                                if (!self->anything_to_read()) return self->await_request();
                                self->read_header();
                            });
    }

private:
    // A byte, the end of the stream or an error waits to be read.
    bool anything_to_read() {
        char byte = 0;
        return ::recv(m_socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 ||
               errno != EAGAIN;
    }

    void close() {
        m_reading = false;
        m_deadline.cancel();
        m_services.connections.close(m_socket);
    }

    void read_header() {
        m_reading = true;
        m_services.connections.busy(m_socket.native_handle());
        m_deadline.expires_after(m_services.read_limit);
        m_deadline.async_wait([self = shared_from_this()](boost::system::error_code error) {
            // A request read whole in the meantime has cancelled this wait, or
            // is past reading when the expiry was already queued.
            if (error || !self->m_reading) return;
            log::write(log::Level::Warn, "mcp", "closed a connection that sent half a request",
                       {{"event", "MCP_REQUEST_READ_TIMEOUT"}});
            self->close();
        });
        m_parser.emplace();
        // The sidecar refuses a longer head before sending it, by the same figure.
        m_parser->header_limit(static_cast<std::uint32_t>(wire::HEAD_LIMIT_BYTES));
        m_parser->body_limit(boost::none);
        http::async_read_header(
            m_socket, m_buffer, *m_parser,
            [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                self->on_header(error);
            });
    }

    void on_header(boost::system::error_code error) {
        if (error) return close();
        m_services.connections.head_read(m_socket.native_handle());
        const std::string_view target = m_parser->get().target();
        const std::size_t limit = body_limit_for(target.substr(0, target.find('?')));
        // A declared length over the limit is refused before a byte of it is read.
        if (m_parser->content_length() && *m_parser->content_length() > limit) {
            return respond(true);
        }
        m_parser->body_limit(limit);
        http::async_read(m_socket, m_buffer, *m_parser,
                         [self = shared_from_this()](boost::system::error_code read_error,
                                                     std::size_t) { self->on_body(read_error); });
    }

    void on_body(boost::system::error_code error) {
        if (error == http::error::body_limit) return respond(true);
        if (error) return close();
        respond(false);
    }

    // Runs the handler on a request thread of its own; the answer, given
    // there or later from another thread, is written on the connection's strand. The work
    // guard keeps the pool running until a deferred answer has been written.
    // The answer hands the connection and the guard on to the strand, so the
    // thread that answered never holds the last of the connection: once the
    // write is done the server may be gone. That thread keeps work of its own
    // on the pool until its copy of the strand is gone, since the strand's
    // service dies with the pool; the guard holds the pool's plain executor,
    // which its release leaves nothing of to destroy.
    void respond(bool too_large) {
        m_reading = false;
        m_deadline.cancel();
        http::request<http::string_body> message = m_parser->release();
        m_parser.reset();
        const unsigned version = message.version();
        m_keep_alive = message.keep_alive() && !too_large;
        auto& pool = static_cast<boost::asio::io_context&>(m_socket.get_executor().context());
        Reply reply = [self = shared_from_this(), version,
                       guard =
                           boost::asio::make_work_guard(pool)](BridgeResponse response) mutable {
            give_back_after_burst(self->m_services.request_threads);
            const auto kept = guard;
            const auto strand = self->m_socket.get_executor();
            boost::asio::dispatch(strand,
                                  [self = std::move(self), version, guard = std::move(guard),
                                   response = std::move(response)]() mutable {
                                      self->write(std::move(response), version);
                                  });
        };
        m_services.request_threads.post([&state = m_services.state,
                                         request = to_bridge_request(std::move(message), too_large),
                                         reply = std::move(reply)]() mutable {
            answer(state, std::move(request), std::move(reply));
        });
    }

    void write(BridgeResponse response, unsigned version) {
        if (m_services.connections.stopping()) m_keep_alive = false;
        // The idle limit counts from the answer, so that a peer that has read
        // it may count on the whole limit for its next request.
        m_services.connections.idle(m_socket.native_handle());
        m_response.emplace(to_message(std::move(response), version, m_keep_alive));
        http::async_write(m_socket, *m_response,
                          [self = shared_from_this()](boost::system::error_code error,
                                                      std::size_t) { self->on_written(error); });
    }

    void on_written(boost::system::error_code error) {
        m_response.reset();
        if (error || !m_keep_alive) return close();
        // An idle connection keeps no memory of the request it served.
        if (m_buffer.size() == 0) m_buffer.shrink_to_fit();
        await_request();
    }

    LocalStream::socket m_socket;
    const ConnectionServices& m_services;
    boost::asio::steady_timer m_deadline;
    bool m_reading = false;  // between a request's first byte and its last
    boost::beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::optional<http::response<http::string_body>> m_response;
    bool m_keep_alive = false;
};

}  // namespace

void serve_connection(LocalStream::socket socket, const ConnectionServices& services) {
    if (!is_same_user(peer_credentials(socket.native_handle()), ::geteuid())) {
        log::write(log::Level::Warn, "mcp", "refused a connection from another user",
                   {{"event", "MCP_PEER_REFUSED"}});
        return services.connections.close(socket);
    }
    std::make_shared<Connection>(std::move(socket), services)->await_request();
}

}  // namespace tolvane::mcp_socket
