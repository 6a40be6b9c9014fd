/*
 * Serves HTTP from blocking threads: one accepts connections and starts another for each, which
 * reads requests, records them, asks the handler and writes the reply. One mutex guards the
 * request record, the connection and thread lists and the stopping flag. The handler runs without
 * that mutex on the connection's thread, so with several connections it can run several times at
 * once and must guard its own state. Destroying the server shuts the sockets down, cuts pauses
 * short and joins the threads.
 */
#include "support/loopback_http_server.hpp"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <boost/asio/basic_socket_acceptor.hpp>
#include <boost/asio/generic/stream_protocol.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace tolvane::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
// TCP or a Unix socket: the server does not care which it listens on.
using stream = asio::generic::stream_protocol;
using stream_acceptor = asio::basic_socket_acceptor<stream>;

std::optional<std::string> LoopbackRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Header names match in any case. The first match wins when a header is repeated.
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

struct LoopbackHttpServer::State {
    Handler handler;
    asio::io_context io;
    stream_acceptor acceptor{io};
    unsigned short port = 0;
    std::thread acceptor_thread;

    mutable std::mutex mutex;
    std::condition_variable stopped_signal;
    bool stopping = false;
    std::vector<LoopbackRequest> requests;
    // A list, because each serving thread keeps a reference to its socket while later connections
    // are added; a vector would move them.
    std::list<stream::socket> connections;
    std::list<std::thread> connection_threads;

    // Sleeps unless the server stops first; false when it stopped.
    bool pause(std::chrono::milliseconds how_long) {
        std::unique_lock lock(mutex);
        return !stopped_signal.wait_for(lock, how_long, [this] { return stopping; });
    }

    void accept_loop() {
        while (true) {
            boost::system::error_code error;
            stream::socket socket(io);
            // Waits without the mutex, which stop() needs in order to shut this socket down.
            acceptor.accept(socket, error);
            std::lock_guard lock(mutex);
            // The flag is read under the mutex that stop() sets it under: a connection is either
            // listed in time to be shut down or dropped here.
            if (stopping) return;
            if (error) continue;
            stream::socket& kept = connections.emplace_back(std::move(socket));
            connection_threads.emplace_back([this, &kept] { serve(kept); });
        }
    }

    void serve(stream::socket& socket) {
        // Kept across requests, because a read can take in the start of the next one.
        beast::flat_buffer buffer;
        while (true) {
            boost::system::error_code error;
            bhttp::request_parser<bhttp::string_body> parser;
            // Raises Beast's default limit of 1 MiB for a request body to 256 MiB, so that large
            // uploads reach the handler.
            parser.body_limit(256 * 1024 * 1024);
            bhttp::read(socket, buffer, parser, error);
            if (error) return;
            const auto& message = parser.get();
            LoopbackRequest request{std::string(message.method_string()),
                                    std::string(message.target()),
                                    {},
                                    message.body()};
            for (const auto& field : message) {
                request.headers.emplace_back(std::string(field.name_string()),
                                             std::string(field.value()));
            }
            {
                std::lock_guard lock(mutex);
                // Recorded before the handler runs, so a test that has its reply also finds the
                // request in requests().
                requests.push_back(request);
            }
            LoopbackReply reply = handler(request);
            if (reply.stall.count() > 0 && !pause(reply.stall)) return;
            if (!answer(socket, message, reply) || !message.keep_alive()) return;
        }
    }

    bool answer(stream::socket& socket, const bhttp::request<bhttp::string_body>& request,
                const LoopbackReply& reply) {
        boost::system::error_code error;
        // Raw bytes go out with no head added, and the connection then ends, so a test can send a
        // malformed or cut-off reply.
        if (reply.raw) {
            asio::write(socket, asio::buffer(*reply.raw), error);
            socket.shutdown(stream::socket::shutdown_both, error);
            return false;
        }
        if (reply.chunks.empty()) {
            bhttp::response<bhttp::string_body> response;
            fill_head(response, request, reply);
            response.body() = reply.body;
            // Sets Content-Length from the body, so the body must be in place first.
            response.prepare_payload();
            bhttp::write(socket, response, error);
            return !error;
        }
        bhttp::response<bhttp::empty_body> response;
        fill_head(response, request, reply);
        response.chunked(true);
        bhttp::response_serializer<bhttp::empty_body> serializer(response);
        // Sends the head alone; the chunks are framed by hand below so that pauses can fall
        // between them.
        bhttp::write_header(socket, serializer, error);
        for (const std::string& chunk : reply.chunks) {
            // The gap comes before each chunk, the first included: with a gap of 50 ms, two chunks
            // leave at about 50 and 100 ms after the head.
            if (error || (reply.chunk_gap.count() > 0 && !pause(reply.chunk_gap))) return false;
            asio::write(socket, bhttp::make_chunk(asio::buffer(chunk)), error);
        }
        // Holds back the closing chunk, so the client has all the data but not the end of the
        // body.
        if (error || (reply.stall_after_chunks.count() > 0 && !pause(reply.stall_after_chunks))) {
            return false;
        }
        asio::write(socket, bhttp::make_chunk_last(), error);
        return !error;
    }

    template <class Body>
    static void fill_head(bhttp::response<Body>& response,
                          const bhttp::request<bhttp::string_body>& request,
                          const LoopbackReply& reply) {
        response.version(11);
        response.result(static_cast<unsigned>(reply.status));
        if (!reply.reason.empty()) response.reason(reply.reason);
        // insert adds a field beside others of the same name, so a reply can carry several
        // Set-Cookie headers.
        for (const auto& [name, value] : reply.headers) response.insert(name, value);
        response.keep_alive(request.keep_alive());
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            boost::system::error_code ignored;
            // shutdown() wakes threads blocked in accept or read on these sockets.
            ::shutdown(acceptor.native_handle(), SHUT_RDWR);
            for (stream::socket& socket : connections)
                socket.shutdown(stream::socket::shutdown_both, ignored);
        }
        stopped_signal.notify_all();
        // Joined before the thread list is taken, since the accept loop is what adds to it.
        if (acceptor_thread.joinable()) acceptor_thread.join();
        std::list<std::thread> threads;
        {
            std::lock_guard lock(mutex);
            threads.swap(connection_threads);
        }
        // Joined without the mutex, which a serving thread may still need to record a request or
        // leave a pause. A handler that does not return holds this up.
        for (std::thread& thread : threads) thread.join();
    }
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_state(std::make_shared<State>()) {
    m_state->handler = std::move(handler);
    // Port 0 lets the system choose a free port, so servers in parallel tests do not collide.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_state->acceptor.open(stream::endpoint(endpoint).protocol());
    m_state->acceptor.set_option(stream_acceptor::reuse_address(true));
    m_state->acceptor.bind(stream::endpoint(endpoint));
    m_state->acceptor.listen();
    stream::endpoint bound = m_state->acceptor.local_endpoint();
    // A generic endpoint has no port of its own to ask for, so it is read from the address, where
    // it is in network byte order.
    m_state->port = ntohs(reinterpret_cast<const sockaddr_in*>(bound.data())->sin_port);
    m_state->acceptor_thread = std::thread([state = m_state.get()] { state->accept_loop(); });
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const std::filesystem::path& socket_path)
    : m_state(std::make_shared<State>()) {
    m_state->handler = std::move(handler);
    stream::endpoint endpoint{asio::local::stream_protocol::endpoint(socket_path.string())};
    m_state->acceptor.open(endpoint.protocol());
    // Binding creates the socket file and throws if the path already exists. The port stays 0 for
    // such a server, so url() does not lead to it.
    m_state->acceptor.bind(endpoint);
    m_state->acceptor.listen();
    m_state->acceptor_thread = std::thread([state = m_state.get()] { state->accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_state->stop();
}

unsigned short LoopbackHttpServer::port() const {
    return m_state->port;
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

std::vector<LoopbackRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

unsigned short LoopbackHttpServer::unused_port() {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // The acceptor closes on return, which leaves a port that was free a moment ago, for tests of
    // a refused connection.
    return acceptor.local_endpoint().port();
}

}  // namespace tolvane::testing
