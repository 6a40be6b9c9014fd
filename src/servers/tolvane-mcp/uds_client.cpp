/*
 * Carries HTTP/1.1 requests over a Unix domain socket and hands back status and body.
 * build_request checks the parts and assembles a request; send passes it to Connections, which
 * spawns a coroutine on its own thread and blocks the caller on a future. The coroutine reuses an
 * idle connection that is still quiet or opens a new one, and puts the stream back in the idle
 * list if the response allows it. The client info has its own mutex, since setting it and building
 * requests may happen on different threads.
 */
#include "servers/tolvane-mcp/uds_client.hpp"

#include <poll.h>
#include <sys/stat.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <thread>

namespace tolvane::mcp {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

using Stream = beast::basic_stream<asio::local::stream_protocol>;
using Outcome = std::expected<BridgeReply, UdsError>;
// Makes each await yield its error as a tuple element instead of throwing, hence the `[error,
// ...]` unpacking below.
constexpr auto TUPLE = asio::as_tuple(asio::use_awaitable);

// Header values and targets must not smuggle a line break or other control
// bytes onto the wire.
bool fits_on_the_wire(std::string_view text, bool allow_space) {
    for (char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control byte
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t') return false;
        if (byte == 0x7F) return false;
        if (!allow_space && (byte == ' ' || byte == '\t')) return false;
    }
    return true;
}

UdsError before_head(const boost::system::error_code& error) {
    if (error == beast::error::timeout) return UdsError::other("uds request timed out");
    return UdsError::other("uds send: " + error.message());
}

// An idle connection that has become readable was closed by the application
// (or holds bytes nobody asked for); either way it cannot carry a request.
bool still_quiet(Stream& stream) {
    pollfd entry{stream.socket().native_handle(), POLLIN, 0};
    // The zero timeout makes poll return at once. Hang-ups and errors are reported though only
    // POLLIN is asked for, and a failing poll gives -1, so each of them rules the stream out.
    return ::poll(&entry, 1, 0) == 0;
}

}  // namespace

// The connections and the one thread that drives them. Streams are touched
// only on that thread, so the idle list needs no lock.
class UdsClient::Connections {
public:
    // The work guard keeps run() from returning while no exchange is pending. The thread starts
    // last because m_thread is declared last, when the members it uses exist.
    Connections() : m_work(asio::make_work_guard(m_io)), m_thread([this] { m_io.run(); }) {}
    // No exchange runs any more when the client goes: the idle streams close
    // after the thread ends, while the io_context still exists.
    ~Connections() {
        m_work.reset();
        m_thread.join();
    }

    // Must not be called on the io thread: get() would block the thread that has to finish the
    // exchange. An exception thrown inside the coroutine comes out of get() here.
    Outcome run(const std::filesystem::path& socket_path, const BridgeRequest& request,
                std::chrono::milliseconds head_limit) {
        auto future =
            asio::co_spawn(m_io, exchange(socket_path, request, head_limit), asio::use_future);
        return future.get();
    }

private:
    // Takes the stream out of the list, so two overlapping exchanges cannot share one. Streams
    // that are no longer quiet are closed as they go out of scope.
    std::unique_ptr<Stream> take_idle() {
        while (!m_idle.empty()) {
            std::unique_ptr<Stream> stream = std::move(m_idle.back());
            m_idle.pop_back();
            if (still_quiet(*stream)) return stream;
        }
        return nullptr;
    }

    // Path and request are taken by value, so the coroutine frame owns them across its
    // suspensions; attempt can then borrow the request by reference.
    asio::awaitable<Outcome> exchange(std::filesystem::path socket_path, BridgeRequest request,
                                      std::chrono::milliseconds head_limit) {
        if (std::unique_ptr<Stream> idle = take_idle()) {
            bool closed_unread = false;
            Outcome outcome =
                co_await attempt(std::move(idle), request, head_limit, &closed_unread);
            // The application closed the idle connection while the request went
            // out, before reading it: it goes again, once, on a new connection.
            if (!closed_unread) co_return outcome;
        }
        auto stream = std::make_unique<Stream>(m_io);
        // Connecting gets the full limit and attempt starts it afresh: with 10 s, a new connection
        // may use up to 20 s before the head has to be there.
        stream->expires_after(head_limit);
        auto [error] = co_await stream->async_connect(
            asio::local::stream_protocol::endpoint(socket_path.string()), TUPLE);
        if (error) co_return std::unexpected(before_head(error));
        co_return co_await attempt(std::move(stream), request, head_limit, nullptr);
    }

    // One request on `stream`. On a reused stream, `closed_unread` tells whether
    // it failed because the peer had closed it before any byte of an answer.
    asio::awaitable<Outcome> attempt(std::unique_ptr<Stream> stream, const BridgeRequest& request,
                                     std::chrono::milliseconds head_limit, bool* closed_unread) {
        stream->expires_after(head_limit);
        // A timeout leaves the flag false, so a request the application may still be working on is
        // not sent twice.
        const auto closed = [&](const boost::system::error_code& error) {
            const bool by_peer =
                error == bhttp::error::end_of_stream || error == asio::error::eof ||
                error == asio::error::connection_reset || error == asio::error::broken_pipe;
            if (closed_unread) *closed_unread = by_peer;
            return std::unexpected(before_head(error));
        };

        bhttp::request<bhttp::string_body> message(bhttp::string_to_verb(request.method),
                                                   request.target, 11);
        for (const auto& [name, value] : request.headers) message.set(name, value);
        if (request.body) {
            message.body() = *request.body;
            message.prepare_payload();
        }
        if (auto [error, written] = co_await bhttp::async_write(*stream, message, TUPLE); error) {
            co_return closed(error);
        }

        beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        // Beast's default cap on response bodies would turn a large answer into an error.
        parser.body_limit(boost::none);
        if (auto [error, read] = co_await bhttp::async_read_header(*stream, buffer, parser, TUPLE);
            error) {
            co_return closed(error);
        }
        stream->expires_never();
        if (auto [error, read] = co_await bhttp::async_read(*stream, buffer, parser, TUPLE);
            error) {
            // Does not go through `closed`: the head has arrived, so the application took the
            // request and a repeat could carry it out twice.
            co_return std::unexpected(UdsError::other("read body: " + error.message()));
        }

        auto response = parser.release();
        // Bytes left in the buffer would be lost with it and the next response on this stream
        // would start in the wrong place, so such a stream is dropped.
        if (response.keep_alive() && buffer.size() == 0) m_idle.push_back(std::move(stream));
        co_return BridgeReply{static_cast<std::uint16_t>(response.result_int()),
                              std::move(response.body())};
    }

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::vector<std::unique_ptr<Stream>> m_idle;
    std::thread m_thread;
};

UdsClient::UdsClient(std::filesystem::path socket_path, UdsClientOptions options)
    : m_socket_path(std::move(socket_path)),
      m_options(options),
      m_connections(std::make_unique<Connections>()) {}

UdsClient::~UdsClient() = default;

void UdsClient::set_client_info(ClientInfo info) {
    std::lock_guard lock(m_info_mutex);
    if (!m_client_info) m_client_info = std::move(info);
}

std::expected<BridgeRequest, UdsError> UdsClient::build_request(
    std::string_view method, std::string_view target, std::optional<std::string> body) const {
    struct stat info {};
    // Shows that the path exists, not that anyone listens: a leftover socket file passes here and
    // fails in send.
    if (::stat(m_socket_path.c_str(), &info) != 0) return std::unexpected(UdsError::not_running());

    auto refuse = [&](std::string_view why) {
        return std::unexpected(
            UdsError::other("build_request(" + std::string(target) + "): " + std::string(why)));
    };
    if (target.empty() || target.front() != '/' || !fits_on_the_wire(target, false)) {
        return refuse("invalid request target");
    }
    if (bhttp::string_to_verb(method) == bhttp::verb::unknown) return refuse("invalid method");

    BridgeRequest request{std::string(method), std::string(target), {}, std::move(body)};
    // A POST without a body goes out as "{}" with a JSON content type; a GET without one has
    // neither.
    if (!request.body && method != "GET") request.body = "{}";
    request.headers.emplace_back("Host", "localhost");
    if (request.body) request.headers.emplace_back("Content-Type", "application/json");
    std::lock_guard lock(m_info_mutex);
    if (m_client_info) {
        if (!fits_on_the_wire(m_client_info->name, true) ||
            !fits_on_the_wire(m_client_info->version, true)) {
            return refuse("invalid HTTP header value");
        }
        request.headers.emplace_back("X-MCP-Client-Name", m_client_info->name);
        request.headers.emplace_back("X-MCP-Client-Version", m_client_info->version);
    }
    return request;
}

std::expected<BridgeReply, UdsError> UdsClient::send(const BridgeRequest& request,
                                                     HeadLimit limit) {
    return m_connections->run(
        m_socket_path, request,
        limit == HeadLimit::Synthesis ? m_options.synthesis_head_limit : m_options.head_limit);
}

}  // namespace tolvane::mcp
