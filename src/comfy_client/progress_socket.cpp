/*
 * Opens a websocket over plain TCP or TLS and hands it to a reader task that feeds a progress
 * channel. The address is first split into an Endpoint; the handshake then runs asynchronously on
 * the caller's thread, so that one limit covers all its steps, while the reader afterwards uses
 * blocking reads on the executor. Reader and receiver share the Connection, whose mutex and
 * `finished` flag settle which of them may still touch the descriptor. Setup failures come back as
 * error texts; once the reader runs, a failure merely ends it.
 */
#include "comfy_client/progress_socket.hpp"

#include <fmt/format.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "infra/http/server_url.hpp"
#include "infra/utf8.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Selects the TLS steps at compile time. They sit under `if constexpr` because a PlainStream has
// no TLS layer, so those calls would not compile for it.
template <class Stream>
constexpr bool IS_TLS = std::is_same_v<Stream, TlsStream>;

constexpr std::string_view REFUSED = "ComfyUI progress socket refused the connection: ";

std::unexpected<std::string> refused(std::string_view reason) {
    return std::unexpected(fmt::format("{}{}", REFUSED, reason));
}

struct Endpoint {
    bool tls = false;
    std::string host;  // without IPv6 brackets, for the resolver and the certificate check
    std::string port;
    std::string host_header;
    std::string target;
};

TextResult<Endpoint> endpoint_of(std::string_view socket_url) {
    const auto url = http::parse_server_url(socket_url);
    if (!url) return refused(url.error().reason);
    if (url->scheme != "ws" && url->scheme != "wss") {
        return refused("only ws:// and wss:// progress sockets are supported");
    }
    Endpoint endpoint;
    endpoint.tls = url->scheme == "wss";
    endpoint.host = url->host;
    if (endpoint.host.starts_with('['))
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    endpoint.port = std::to_string(url->port.value_or(endpoint.tls ? 443 : 80));
    // The header names a port only when the address did, and keeps the IPv6 brackets that were
    // stripped from `host`.
    endpoint.host_header = url->host + (url->port ? ":" + endpoint.port : "");
    for (const std::string& segment : url->path) endpoint.target += "/" + segment;
    if (url->query) endpoint.target += "?" + *url->query;
    return endpoint;
}

// One open socket. The reader owns the stream; the receiver may only cut the
// connection, through the descriptor, and only while the reader has not
// closed it (a closed descriptor's number may already belong to another file).
template <class Stream>
struct Connection {
    // `context`: what a wss:// stream verifies its server with; null for ws://.
    explicit Connection(std::unique_ptr<asio::ssl::context> context)
        : tls_context(std::move(context)), stream(new_stream()) {}

    // The order of these members matters: `stream` is built from `io` and `*tls_context`, so both
    // must be initialised before it, and they are destroyed after it.
    asio::io_context io;
    std::unique_ptr<asio::ssl::context> tls_context;
    Stream stream;
    std::mutex mutex;
    bool finished = false;

    Stream new_stream() {
        if constexpr (IS_TLS<Stream>) {
            return Stream(io, *tls_context);
        } else {
            return Stream(io);
        }
    }
    tcp::socket& socket() { return beast::get_lowest_layer(stream).socket(); }

    // Shutting the socket down makes a blocked read return while the descriptor stays open, so
    // closing it remains the reader's job in finish(). The lock keeps finish() from closing the
    // descriptor between the check and the shutdown.
    void cut() {
        const std::lock_guard lock(mutex);
        if (finished) return;
        ::shutdown(socket().native_handle(), SHUT_RDWR);
    }
    // Sets the flag and closes under one lock, so a later cut() returns without using the
    // descriptor number.
    void finish() {
        const std::lock_guard lock(mutex);
        finished = true;
        beast::error_code ignored;
        socket().close(ignored);
    }
};

// Sends the event a text stands for; false once the receiver is gone.
bool forward(std::string_view text, ProgressSender& sender) {
    // Skipped texts return true, because false means that the reader should stop.
    if (text.empty() || !utf8::is_valid(text)) return true;
    auto event = parse_progress_message(text);
    if (!event) return true;
    return sender.send(std::move(*event));
}

template <class Stream>
void run_progress_reader(std::shared_ptr<Connection<Stream>> connection, ProgressSender sender) {
    auto& stream = connection->stream;
    bool receiver_gone = false;
    // Beast calls this from inside read() for ping, pong and close frames, so it runs on the
    // reader's own thread and `receiver_gone` needs no lock. Close frames are left out here
    // because the loop forwards their reason once read() reports the closure.
    stream.control_callback([&](websocket::frame_type kind, beast::string_view payload) {
        if (receiver_gone || kind == websocket::frame_type::close) return;
        receiver_gone = !forward(std::string_view(payload.data(), payload.size()), sender);
    });
    while (!receiver_gone) {
        // A new buffer for each message: read() appends, so a reused one would still hold the
        // previous text in front of the next.
        beast::flat_buffer buffer;
        beast::error_code error;
        stream.read(buffer, error);
        if (error == websocket::error::closed) {
            const std::string reason(stream.reason().reason.c_str());
            forward(reason, sender);
            break;
        }
        if (error) break;
        receiver_gone = !forward(beast::buffers_to_string(buffer.data()), sender);
    }
    // The callback refers to this function's locals, and the connection may outlive the call
    // through the receiver's drop hook, so it is removed first.
    stream.control_callback();
    connection->finish();
}

// Connects, completes the TLS handshake of a wss:// address and the websocket
// handshake, all within the limit; the first failure is the outcome.
template <class Stream>
beast::error_code handshake(Connection<Stream>& connection, const Endpoint& endpoint,
                            SocketLimits limits) {
    // Stays empty until one step fails or the last one completes, which is how the code after
    // run_for tells a finished handshake from one still pending.
    tcp::resolver resolver(connection.io);
    std::optional<beast::error_code> outcome;
    auto& stream = connection.stream;
    const auto upgrade = [&] {
        stream.async_handshake(endpoint.host_header, endpoint.target,
                               [&](beast::error_code shaken) { outcome = shaken; });
    };
    // This deadline covers the stream's own steps but not the name lookup, which run_for below
    // bounds.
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
                    } else if constexpr (IS_TLS<Stream>) {
                        stream.next_layer().async_handshake(asio::ssl::stream_base::client,
                                                            [&](beast::error_code secured) {
                                                                if (secured) {
                                                                    outcome = secured;
                                                                } else {
                                                                    upgrade();
                                                                }
                                                            });
                    } else {
                        upgrade();
                    }
                });
        });
    // Runs the whole chain of handlers on this thread and returns early once no work is left. The
    // handlers refer to locals here, so none may remain pending when the function returns; that is
    // why the branch below runs the context again after cancelling.
    connection.io.run_for(limits.handshake);
    if (!outcome) {
        // The name lookup outlived the limit; stop it and let its handler run out.
        resolver.cancel();
        beast::get_lowest_layer(stream).close();
        connection.io.restart();
        connection.io.run();
        outcome = beast::error::timeout;
    }
    return *outcome;
}

template <class Stream>
TextResult<ProgressSocket> open_connection(const Endpoint& endpoint,
                                           std::shared_ptr<Connection<Stream>> connection,
                                           Executor& executor, SocketLimits limits) {
    if constexpr (IS_TLS<Stream>) {
        // The expected name must be set before the handshake, since the certificate is verified
        // during it.
        if (auto checked =
                tls::expect_host(connection->stream.next_layer().native_handle(), endpoint.host);
            !checked) {
            return refused(checked.error());
        }
    }
    const beast::error_code outcome = handshake(*connection, endpoint, limits);
    // The order of the checks picks the most telling text: the timeout first, then the
    // certificate's reason, and the general error message last. A limit of 1500 ms is reported as
    // "1.5s".
    if (outcome == beast::error::timeout) {
        const std::chrono::duration<double> seconds = limits.handshake;
        return std::unexpected(fmt::format(
            "ComfyUI progress socket did not complete its handshake within {}s", seconds.count()));
    }
    if constexpr (IS_TLS<Stream>) {
        if (auto why = tls::certificate_refusal(connection->stream.next_layer().native_handle())) {
            return refused(fmt::format("the server's certificate did not verify: {}", *why));
        }
    }
    if (outcome) return refused(outcome.message());
    // The deadline was meant for the handshake alone; the reader may wait on a quiet server
    // without limit.
    beast::get_lowest_layer(connection->stream).expires_never();

    auto [sender, receiver] = make_progress_channel();
    // The hook and the reader task each hold a shared pointer, so the connection lives as long as
    // either needs it, and dropping the receiver late still finds a valid object.
    receiver.on_drop([connection] { connection->cut(); });
    Task<void> reader = post_task(executor, [connection, sender = std::move(sender)]() mutable {
        run_progress_reader(std::move(connection), std::move(sender));
    });
    return ProgressSocket{std::move(receiver), std::move(reader)};
}

}  // namespace

TextResult<ProgressSocket> open_progress_socket(std::string_view socket_url, Executor& executor,
                                                SocketLimits limits,
                                                const tls::ClientTrust& trust) {
    const Endpoint endpoint = TRY(endpoint_of(socket_url));
    if (!endpoint.tls) {
        return open_connection(endpoint, std::make_shared<Connection<PlainStream>>(nullptr),
                               executor, limits);
    }
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    // Verification is set on the context before the stream is made from it, because an OpenSSL
    // session takes over its context's settings when created.
    if (auto verified = tls::verify_peers(context->native_handle(), trust); !verified) {
        return refused(verified.error());
    }
    return open_connection(endpoint, std::make_shared<Connection<TlsStream>>(std::move(context)),
                           executor, limits);
}

}  // namespace tolvane::imagegen::comfy
