#include "programs/tolvane-mcp/uds_client.hpp"

#include <sys/stat.h>

#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "mcp_wire/request_limits.hpp"
#include "programs/tolvane-mcp/bridge_socket.hpp"

namespace tolvane::mcp {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

using Outcome = std::expected<BridgeReply, UdsError>;

// Header values and targets must not smuggle a line break or other control
// bytes onto the wire.
bool fits_on_the_wire(std::string_view text, bool allow_space) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t') return false;
        if (byte == 0x7F) return false;
        if (!allow_space && (byte == ' ' || byte == '\t')) return false;
    }
    return true;
}

// The head as Beast writes it: the request line, each field, the body's
// Content-Length, the blank line.
std::size_t head_bytes(const BridgeRequest& request) {
    constexpr std::string_view VERSION = " HTTP/1.1\r\n";
    constexpr std::string_view LENGTH_FIELD = "Content-Length: \r\n";
    std::size_t bytes = request.method.size() + 1 + request.target.size() + VERSION.size();
    for (const auto& [name, value] : request.headers) bytes += name.size() + value.size() + 4;
    if (request.body) bytes += LENGTH_FIELD.size() + std::to_string(request.body->size()).size();
    return bytes + 2;
}

UdsError head_too_large() {
    return UdsError::app("request_too_large",
                         "That request is too large for Tolvane Studio to accept. This tool's "
                         "values travel in the request's address, which holds at most 8 KB; pass "
                         "ids and project-relative paths as the list tools give them.",
                         {{"limit_bytes", wire::HEAD_LIMIT_BYTES}});
}

// Whether the application's socket took the connection before the time ran out.
enum class Accepted { No, Yes };

std::string limit_words(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " seconds";
    return std::to_string(limit.count()) + " milliseconds";
}

// A call that ran out of time may still land once it was accepted; the agent
// is told which, so that it knows whether to look before it tries again.
UdsError before_head(const boost::system::error_code& error, Accepted accepted,
                     std::chrono::milliseconds limit) {
    if (error != beast::error::timeout) return UdsError::other("uds send: " + error.message());
    if (accepted == Accepted::No) {
        return UdsError::other("Tolvane Studio did not answer within " + limit_words(limit) +
                               ": its socket did not accept the call, so nothing was done. It "
                               "may be busy; try again in a moment.");
    }
    return UdsError::other("Tolvane Studio did not answer within " + limit_words(limit) +
                           ". Its socket accepted the call, so it may still take effect: check "
                           "what it would change before trying again.");
}

}  // namespace

// The idle connections, kept for the next call on whichever thread makes it,
// and the exchange, run on the calling thread.
class UdsClient::Connections {
public:
    Outcome run(const std::filesystem::path& socket_path, const BridgeRequest& request,
                std::chrono::milliseconds head_limit) {
        if (std::optional<BridgeSocket> idle = take_idle()) {
            bool closed_unread = false;
            Outcome outcome = attempt(std::move(*idle), request, head_limit, &closed_unread);
            // The application closed the idle connection while the request went
            // out, before reading it: it goes again, once, on a new connection.
            if (!closed_unread) return outcome;
        }
        auto socket = BridgeSocket::connect(socket_path, BridgeSocket::Clock::now() + head_limit);
        if (!socket) {
            return std::unexpected(before_head(socket.error(), Accepted::No, head_limit));
        }
        return attempt(std::move(*socket), request, head_limit, nullptr);
    }

private:
    std::optional<BridgeSocket> take_idle() {
        std::lock_guard lock(m_mutex);
        while (!m_idle.empty()) {
            BridgeSocket socket = std::move(m_idle.back());
            m_idle.pop_back();
            if (socket.still_quiet()) return socket;
        }
        return std::nullopt;
    }

    // One request on `socket`. On a reused connection, `closed_unread` tells
    // whether it failed because the peer had closed it before any byte of an
    // answer.
    Outcome attempt(BridgeSocket socket, const BridgeRequest& request,
                    std::chrono::milliseconds head_limit, bool* closed_unread) {
        socket.expires_at(BridgeSocket::Clock::now() + head_limit);
        const auto closed = [&](const boost::system::error_code& error) {
            const bool by_peer = error == bhttp::error::end_of_stream ||
                                 error == boost::asio::error::eof ||
                                 error == boost::asio::error::connection_reset ||
                                 error == boost::asio::error::broken_pipe;
            if (closed_unread) *closed_unread = by_peer;
            return std::unexpected(before_head(error, Accepted::Yes, head_limit));
        };

        bhttp::request<bhttp::string_body> message(bhttp::string_to_verb(request.method),
                                                   request.target, 11);
        for (const auto& [name, value] : request.headers) message.set(name, value);
        if (request.body) {
            message.body() = *request.body;
            message.prepare_payload();
        }
        // A write that fails may still have an answer waiting: the bridge refuses
        // a body over its limit from the head alone, answers and closes without
        // reading the rest. That answer is read; without one the write's error
        // stands.
        boost::system::error_code write_error;
        bhttp::write(socket, message, write_error);

        beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(boost::none);
        boost::system::error_code error;
        bhttp::read_header(socket, buffer, parser, error);
        if (error) return closed(write_error ? write_error : error);
        socket.expires_at(std::nullopt);
        bhttp::read(socket, buffer, parser, error);
        if (error) return std::unexpected(UdsError::other("read body: " + error.message()));

        auto response = parser.release();
        if (!write_error && response.keep_alive() && buffer.size() == 0) {
            std::lock_guard lock(m_mutex);
            m_idle.push_back(std::move(socket));
        }
        return BridgeReply{static_cast<std::uint16_t>(response.result_int()),
                           std::move(response.body())};
    }

    std::mutex m_mutex;
    std::vector<BridgeSocket> m_idle;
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
    // The bridge would close the connection unanswered, mid-write.
    if (head_bytes(request) > wire::HEAD_LIMIT_BYTES) return std::unexpected(head_too_large());
    return request;
}

std::expected<BridgeReply, UdsError> UdsClient::send(const BridgeRequest& request,
                                                     HeadLimit limit) {
    return m_connections->run(
        m_socket_path, request,
        limit == HeadLimit::Synthesis ? m_options.synthesis_head_limit : m_options.head_limit);
}

}  // namespace tolvane::mcp
