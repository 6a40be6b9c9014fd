/*
 * Opens ComfyUI's progress WebSocket and turns its messages into events on a channel. Name lookup,
 * connect and handshake run on the calling thread under one time limit; then a posted task reads
 * until the socket closes, a read fails or the receiver is gone. Both sides share one Connection:
 * dropping the receiver shuts the socket down to wake a waiting read, and the reader alone closes
 * it.
 */
#include "imagegen/comfy/progress_socket.hpp"

#include <fmt/format.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "imagegen/comfy/server_url.hpp"
#include "infra/utf8.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Endpoint {
    std::string host;  // without IPv6 brackets, for the resolver
    std::string port;
    std::string host_header;
    std::string target;
};

// Host [::1], port 8188, path segment ws and query a=1 give host "::1", port "8188", host_header
// "[::1]:8188" and target "/ws?a=1". Without a port the connection uses 80 and the header carries
// the host alone.
TextResult<Endpoint> endpoint_of(std::string_view socket_url) {
    const auto refused = [](std::string_view reason) {
        return std::unexpected(
            fmt::format("ComfyUI progress socket refused the connection: {}", reason));
    };
    const auto url = parse_server_url(socket_url);
    if (!url) return refused(url.error().reason);
    if (url->scheme != "ws") return refused("only ws:// progress sockets are supported");
    Endpoint endpoint;
    endpoint.host = url->host;
    if (endpoint.host.starts_with('['))
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    endpoint.port = std::to_string(url->port.value_or(80));
    endpoint.host_header = url->host + (url->port ? ":" + endpoint.port : "");
    for (const std::string& segment : url->path) endpoint.target += "/" + segment;
    if (url->query) endpoint.target += "?" + *url->query;
    return endpoint;
}

// One open socket. The reader owns the stream; the receiver may only cut the
// connection, through the descriptor, and only while the reader has not
// closed it (a closed descriptor's number may already belong to another file).
struct Connection {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> stream{io};
    std::mutex mutex;
    bool finished = false;

    // Shutdown makes a read blocked on the other thread return, yet leaves the descriptor open for
    // finish to close.
    void cut() {
        const std::lock_guard lock(mutex);
        if (finished) return;
        ::shutdown(stream.next_layer().socket().native_handle(), SHUT_RDWR);
    }
    // The flag and the close share one lock, so cut either runs wholly before the close or sees
    // finished and does nothing.
    void finish() {
        const std::lock_guard lock(mutex);
        finished = true;
        beast::error_code ignored;
        stream.next_layer().socket().close(ignored);
    }
};

// Sends the event a text stands for; false once the receiver is gone.
bool forward(std::string_view text, ProgressSender& sender) {
    // Text that is empty, not valid UTF-8 or no progress message is skipped and still answers
    // true, so one odd message does not end the reading.
    if (text.empty() || !utf8::is_valid(text)) return true;
    auto event = parse_progress_message(text);
    if (!event) return true;
    return sender.send(std::move(*event));
}

void run_progress_reader(std::shared_ptr<Connection> connection, ProgressSender sender) {
    auto& stream = connection->stream;
    bool receiver_gone = false;
    // Runs inside stream.read on the reader's own thread, so receiver_gone needs no lock. Ping and
    // pong payloads are forwarded like messages; a close frame is left to the closed branch below,
    // which forwards its reason.
    stream.control_callback([&](websocket::frame_type kind, beast::string_view payload) {
        if (receiver_gone || kind == websocket::frame_type::close) return;
        receiver_gone = !forward(std::string_view(payload.data(), payload.size()), sender);
    });
    while (!receiver_gone) {
        beast::flat_buffer buffer;
        beast::error_code error;
        stream.read(buffer, error);
        if (error == websocket::error::closed) {
            const std::string reason(stream.reason().reason.c_str());
            forward(reason, sender);
            break;
        }
        // A shutdown made by cut also ends up here, as an ordinary read error.
        if (error) break;
        receiver_gone = !forward(beast::buffers_to_string(buffer.data()), sender);
    }
    // The callback refers to locals of this function, while the stream may live on in the shared
    // Connection, so it is removed before they go.
    stream.control_callback();
    connection->finish();
}

}  // namespace

TextResult<ProgressSocket> open_progress_socket(std::string_view socket_url, Executor& executor,
                                                SocketLimits limits) {
    const Endpoint endpoint = TRY(endpoint_of(socket_url));
    auto connection = std::make_shared<Connection>();
    tcp::resolver resolver(connection->io);
    // Stays empty until a stage fails or the handshake ends. The handlers below write it by
    // reference, so none may still be pending when this function returns.
    std::optional<beast::error_code> outcome;
    auto& stream = connection->stream;
    // This deadline covers the connect and the handshake but not the resolver, which is why
    // run_for below has a limit too.
    beast::get_lowest_layer(stream).expires_after(limits.handshake);
    resolver.async_resolve(
        endpoint.host, endpoint.port,
        [&](beast::error_code error, const tcp::resolver::results_type& addresses) {
            if (error) {
                outcome = error;
                return;
            }
            beast::get_lowest_layer(stream).async_connect(
                addresses, [&](beast::error_code connected, const tcp::endpoint&) {
                    if (connected) {
                        outcome = connected;
                        return;
                    }
                    stream.async_handshake(endpoint.host_header, endpoint.target,
                                           [&](beast::error_code shaken) { outcome = shaken; });
                });
        });
    connection->io.run_for(limits.handshake);
    if (!outcome) {
        // The name lookup outlived the limit; stop it and let its handler run out.
        resolver.cancel();
        beast::get_lowest_layer(stream).close();
        // A stopped context would not run again without restart. Whatever error the drained
        // handlers store is then replaced by the timeout.
        connection->io.restart();
        connection->io.run();
        outcome = beast::error::timeout;
    }
    if (*outcome == beast::error::timeout) {
        const std::chrono::duration<double> seconds = limits.handshake;
        return std::unexpected(fmt::format(
            "ComfyUI progress socket did not complete its handshake within {}s", seconds.count()));
    }
    if (*outcome) {
        return std::unexpected(
            fmt::format("ComfyUI progress socket refused the connection: {}", outcome->message()));
    }
    // The limit was for opening only; the reader may wait for messages as long as it takes.
    beast::get_lowest_layer(stream).expires_never();

    auto [sender, receiver] = make_progress_channel();
    // The handler holds its own share of the Connection, so the object is still there if the
    // reader ends first.
    receiver.on_drop([connection] { connection->cut(); });
    Task<void> reader = post_task(executor, [connection, sender = std::move(sender)]() mutable {
        run_progress_reader(std::move(connection), std::move(sender));
    });
    return ProgressSocket{std::move(receiver), std::move(reader)};
}

}  // namespace tolvane::imagegen::comfy
