/*
 * Serves HTTP on the loopback address: one thread runs the acceptor, and each accepted connection
 * gets a detached thread that answers requests until serve_one says to close. A request is logged,
 * checked against the scripted faults, and then ends as a websocket session, a plain message or a
 * streamed body, unless a fault cuts it short. The threads share one State through shared
 * pointers, so it lives until the last of them lets go. Stopping depends on order: the accept
 * thread ends first, then waits are released and sockets cut, then the connections count down to
 * zero.
 */
#include "shared/standin_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <condition_variable>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "infra/io_error.hpp"
#include "shared/websocket_session.hpp"

namespace tolvane::standins {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

struct StandinServer::State {
    RouteTable routes;
    std::shared_ptr<DelayTimer> delay_timer;
    RequestLog log;
    FaultScript faults;
    StopSignal stop;

    asio::io_context io;
    // Declared after io because it is built on it and must be destroyed before it.
    tcp::acceptor acceptor{io};
    unsigned short port = 0;

    // Open connections by socket handle, so stop() can cut the blocking reads.
    std::mutex connections_mutex;
    std::condition_variable connections_done;
    std::set<int> open_sockets;
    // Connection threads are detached and cannot be joined, so stop() waits for this count to
    // reach zero. Guarded by connections_mutex, like open_sockets.
    int running_connections = 0;
};

namespace {

using State = StandinServer::State;

StandinRequest to_request(const http::request<http::string_body>& message) {
    std::string_view target = message.target();
    const std::size_t query_start = target.find('?');
    // "/jobs?id=7" gives the path "/jobs" and the query "id=7"; neither is percent-decoded here.
    // Without a "?" the whole target is the path.
    StandinRequest request{std::string(message.method_string()),
                           std::string(target.substr(0, query_start)),
                           {},
                           message.body(),
                           query_start == std::string_view::npos
                               ? std::string()
                               : std::string(target.substr(query_start + 1))};
    for (const auto& field : message) {
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return request;
}

http::response<http::string_body> to_message(const StandinReply& reply, unsigned version,
                                             bool keep_alive) {
    http::response<http::string_body> message{static_cast<http::status>(reply.status), version};
    for (const auto& [name, value] : reply.headers) message.set(name, value);
    message.body() = reply.body;
    message.keep_alive(keep_alive);
    // Derives the Content-Length from the body, so it has to follow the body's assignment.
    message.prepare_payload();
    return message;
}

// Where the bytes of an answer's body come from: a text already in memory or a
// file read piece by piece.
class BodySource {
public:
    // Keeps only a view, so the text must outlive the source.
    explicit BodySource(std::string_view text) : m_text(text), m_size(text.size()) {}
    // Takes ownership of the descriptor, which the destructor closes; a copy would close it twice,
    // hence the deleted copy operations.
    BodySource(int fd, std::size_t size) : m_fd(fd), m_size(size) {}
    BodySource(const BodySource&) = delete;
    BodySource& operator=(const BodySource&) = delete;
    ~BodySource() {
        if (m_fd >= 0) ::close(m_fd);
    }

    std::size_t size() const { return m_size; }
    // The next piece, empty at the end or when the file cannot be read.
    std::string_view next(std::array<char, 65536>& buffer) {
        // A negative descriptor marks the in-memory source. A piece read from a file lives in the
        // caller's buffer and is valid only until the next call.
        if (m_fd < 0) {
            std::string_view piece = m_text.substr(m_offset, buffer.size());
            m_offset += piece.size();
            return piece;
        }
        ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
        return got > 0 ? std::string_view(buffer.data(), static_cast<std::size_t>(got))
                       : std::string_view();
    }

private:
    std::string_view m_text;
    int m_fd = -1;
    std::size_t m_size = 0;
    std::size_t m_offset = 0;
};

// Writes the head and `source` as the fault asks; false when the connection must close.
bool write_streamed(State& state, tcp::socket& socket, const StandinReply& reply, unsigned version,
                    bool keep_alive, BodySource& source, BreakAnswer fault) {
    http::response<http::empty_body> head{static_cast<http::status>(reply.status), version};
    for (const auto& [name, value] : reply.headers) head.set(name, value);
    // Held open, the head names no length: the client cannot tell where the body
    // ends until the connection closes.
    if (fault != BreakAnswer::HoldOpen) head.content_length(source.size());
    // Two contradicting framings: a 10-byte body is announced with Content-Length 10 and also as
    // chunked, while the chunks carry only 5 bytes.
    if (fault == BreakAnswer::WrongLength) {
        head.set(http::field::transfer_encoding, "chunked");
        head.set(http::field::content_length, std::to_string(source.size()));
    }
    head.keep_alive(keep_alive && fault == BreakAnswer::No);
    boost::system::error_code error;
    http::response_serializer<http::empty_body> serializer{head};
    http::write_header(socket, serializer, error);
    const bool whole = fault == BreakAnswer::No || fault == BreakAnswer::HoldOpen;
    // The other faults send half, rounded down: 5 of 10 bytes, and nothing of a 1-byte body.
    std::size_t left = whole ? source.size() : source.size() / 2;
    std::array<char, 65536> buffer;
    while (!error && left > 0) {
        // The substr trims the last piece to what is left. An empty piece means the file gave
        // fewer bytes than its size promised, so the connection has to close.
        std::string_view piece = source.next(buffer).substr(0, left);
        if (piece.empty()) return false;
        left -= piece.size();
        if (fault == BreakAnswer::WrongLength) {
            asio::write(socket, asio::buffer(fmt::format("{:x}\r\n", piece.size())), error);
            if (!error) asio::write(socket, asio::buffer(piece.data(), piece.size()), error);
            if (!error) asio::write(socket, asio::buffer(std::string_view("\r\n")), error);
        } else {
            asio::write(socket, asio::buffer(piece.data(), piece.size()), error);
        }
    }
    if (error) return false;
    switch (fault) {
        case BreakAnswer::StallBody:
        case BreakAnswer::HoldOpen:
            // Sleeps until the server stops, not until the client leaves; this connection's thread
            // stays occupied meanwhile.
            state.stop.wait();
            return false;
        case BreakAnswer::WrongLength:
            asio::write(socket, asio::buffer(std::string_view("0\r\n\r\n")), error);
            return false;
        case BreakAnswer::No:
            return keep_alive;
        // The first and last of these three are settled in serve_one before any byte is written. A
        // truncated body takes effect through the close after its first half.
        case BreakAnswer::DropConnection:
        case BreakAnswer::TruncateBody:
        case BreakAnswer::NeverAnswer:
            return false;
    }
    return false;
}

// A file answer from `reply.body_file`; a file that cannot be opened is answered 404.
bool write_file(State& state, tcp::socket& socket, const StandinReply& reply, unsigned version,
                bool keep_alive, BreakAnswer fault) {
    int fd = ::open(reply.body_file->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The size comes from the open descriptor, so it describes the very file that is read. A
    // directory can be opened read-only too, hence the check for a regular file.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        boost::system::error_code error;
        http::write(socket,
                    to_message(StandinReply::json(404, R"({"error":{"message":"Not found"}})"),
                               version, keep_alive),
                    error);
        return !error && keep_alive;
    }
    BodySource source(fd, static_cast<std::size_t>(info.st_size));
    return write_streamed(state, socket, reply, version, keep_alive, source, fault);
}

// Answers one request; false when the connection must close afterwards.
bool serve_one(State& state, tcp::socket& socket, const http::request<http::string_body>& message) {
    StandinRequest request = to_request(message);
    // Logged before any fault acts, so requests that are dropped or never answered still appear.
    state.log.record(request);
    std::optional<Fault> fault = state.faults.take(request.method, request.path);
    if (fault && fault->delay.count() > 0) {
        state.delay_timer->wait(fault->delay, state.stop);
        // The stop signal can end the delay early; the request then gets no answer.
        if (state.stop.raised()) return false;
    }
    if (fault && fault->break_answer == BreakAnswer::DropConnection) return false;
    if (fault && fault->break_answer == BreakAnswer::NeverAnswer) {
        state.stop.wait();
        return false;
    }
    // A scripted status wins over the upgrade, so a handshake can be refused. After a websocket
    // session the connection no longer speaks HTTP and cannot be reused.
    if (!(fault && fault->status) && boost::beast::websocket::is_upgrade(message)) {
        if (const auto* route = state.routes.websocket(request.path)) {
            serve_websocket(socket, message, request, *route);
            return false;
        }
    }

    StandinReply reply = fault && fault->status ? StandinReply::json(*fault->status, fault->body)
                                                : state.routes.answer(request);
    // These headers also apply to the route's own answer, so a fault without a status can change
    // headers alone.
    if (fault) {
        for (const auto& [name, value] : fault->headers) replace_header(reply.headers, name, value);
    }
    const BreakAnswer break_answer = fault ? fault->break_answer : BreakAnswer::No;
    if (reply.body_file) {
        return write_file(state, socket, reply, message.version(), message.keep_alive(),
                          break_answer);
    }
    // A broken answer needs write_streamed, which controls how many bytes leave; the plain write
    // below sends a complete message.
    if (break_answer != BreakAnswer::No) {
        BodySource source(reply.body);
        return write_streamed(state, socket, reply, message.version(), message.keep_alive(), source,
                              break_answer);
    }
    boost::system::error_code error;
    http::write(socket, to_message(reply, message.version(), message.keep_alive()), error);
    return !error && message.keep_alive();
}

void serve_connection(const std::shared_ptr<State>& state, tcp::socket socket) {
    const int handle = socket.native_handle();
    // Lives across requests because a read may already take in the start of the next one.
    boost::beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> message;
        boost::system::error_code error;
        http::read(socket, buffer, message, error);
        if (error || !serve_one(*state, socket, message)) break;
    }
    // The handle is removed and the socket closed under one lock. Once closed, its number may be
    // reused, and stop() could otherwise shut down an unrelated descriptor.
    std::lock_guard lock(state->connections_mutex);
    state->open_sockets.erase(handle);
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    --state->running_connections;
    state->connections_done.notify_all();
}

void accept_next(const std::shared_ptr<State>& state) {
    state->acceptor.async_accept([state](boost::system::error_code error, tcp::socket socket) {
        if (error) return;  // the listener closed
        {
            // Registered on the accept thread before the connection's thread starts, so once
            // stop() has joined the accept thread, no connection can be added or go uncounted.
            std::lock_guard lock(state->connections_mutex);
            state->open_sockets.insert(socket.native_handle());
            ++state->running_connections;
        }
        std::thread(serve_connection, state, std::move(socket)).detach();
        accept_next(state);
    });
}

}  // namespace

Result<std::unique_ptr<StandinServer>> StandinServer::start(RouteTable routes,
                                                            ServerOptions options) {
    auto state = std::make_shared<State>();
    state->routes = std::move(routes);
    state->delay_timer =
        options.delay_timer ? std::move(options.delay_timer) : std::make_shared<SteadyDelayTimer>();
    boost::system::error_code error;
    tcp::endpoint endpoint{asio::ip::address_v4::loopback(), options.port};
    state->acceptor.open(endpoint.protocol(), error);
    // Each step runs only if the ones before succeeded, so the first error is the one reported.
    if (!error) state->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) state->acceptor.bind(endpoint, error);
    if (!error) state->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    // Read back from the socket, because with port 0 the system has picked the number.
    state->port = state->acceptor.local_endpoint().port();
    // Queued before the accept thread starts, since io.run() returns at once when it has no work.
    accept_next(state);
    return std::unique_ptr<StandinServer>(new StandinServer(std::move(state)));
}

// m_state is declared before the thread and so is initialised when the lambda copies it; that copy
// keeps io alive while run() uses it.
StandinServer::StandinServer(std::shared_ptr<State> state)
    : m_state(std::move(state)), m_accept_thread([state = m_state] { state->io.run(); }) {}

StandinServer::~StandinServer() {
    stop();
}

unsigned short StandinServer::port() const {
    return m_state->port;
}

std::string StandinServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_state->port) + std::string(path);
}

RequestLog& StandinServer::request_log() {
    return m_state->log;
}

FaultScript& StandinServer::faults() {
    return m_state->faults;
}

void StandinServer::stop() {
    // After the first call the thread is joined, which makes a repeated call return here.
    if (!m_accept_thread.joinable()) return;
    // Closed on the thread that uses the acceptor, as it must not be used from two threads at
    // once. The pending accept then fails, no new one is queued, and run() returns.
    asio::post(m_state->io, [state = m_state] {
        boost::system::error_code ignored;
        state->acceptor.close(ignored);
    });
    m_accept_thread.join();
    std::unique_lock lock(m_state->connections_mutex);
    m_state->stop.raise();
    for (int handle : m_state->open_sockets) ::shutdown(handle, SHUT_RDWR);
    // Waiting releases the lock, which ending connections need to sign off. A route handler must
    // not call stop(): it would wait for its own connection.
    m_state->connections_done.wait(lock, [this] { return m_state->running_connections == 0; });
}

}  // namespace tolvane::standins
