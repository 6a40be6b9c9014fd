/*
 * Sends one request at a time over a Unix stream socket and hands back the reply by value. The
 * socket, its io_context and its read buffer live together in Connection, which send creates on
 * demand, keeps between calls and drops after a failed connect, a failed read or a reply that ends
 * keep-alive. Connect and read failures come back as a reply with status 0.
 */
#include "support/unix_http_client.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace tolvane::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using local = asio::local::stream_protocol;

struct UnixHttpClient::Connection {
    asio::io_context io;
    local::socket socket{io};
    // Kept with the socket because a read may take in bytes beyond the current reply, which the
    // next read must start from.
    boost::beast::flat_buffer buffer;
};

std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Equal sizes are checked first, since std::equal takes its length from key alone and
        // would otherwise run past a shorter name.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return std::nullopt;
}

UnixHttpClient::UnixHttpClient(std::filesystem::path socket_path)
    : m_socket_path(std::move(socket_path)) {}

UnixHttpClient::~UnixHttpClient() = default;

HttpReply UnixHttpClient::send(const HttpCall& call) {
    if (!m_connection) {
        m_connection = std::make_unique<Connection>();
        boost::system::error_code error;
        m_connection->socket.connect(local::endpoint(m_socket_path.native()), error);
        if (error) {
            m_connection.reset();
            return {};
        }
    }
    http::request<http::string_body> request{http::string_to_verb(call.method), call.target, 11};
    request.set(http::field::host, "localhost");
    bool has_content_type = false;
    for (const auto& [name, value] : call.headers) {
        // set replaces, so of two entries with the same name the last one is sent, and a listed
        // Host overrides localhost.
        request.set(name, value);
        if (boost::beast::iequals(name, "content-type")) has_content_type = true;
    }
    if (call.body) {
        if (!has_content_type) request.set(http::field::content_type, "application/json");
        request.body() = *call.body;
    }
    request.keep_alive(true);
    // Derives Content-Length from the body, so it has to follow the body assignment.
    request.prepare_payload();
    boost::system::error_code error;
    // A refused body may cut the write short; the answer can still be read.
    http::write(m_connection->socket, request, error);
    http::response_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    // Overwrites the write's error: only the outcome of the read decides whether there is a reply.
    http::read(m_connection->socket, m_connection->buffer, parser, error);
    HttpReply reply;
    if (error) {
        m_connection.reset();
        return reply;
    }
    const auto& message = parser.get();
    reply.status = static_cast<int>(message.result_int());
    for (const auto& field : message) {
        reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    reply.body = message.body();
    if (!message.keep_alive()) m_connection.reset();
    return reply;
}

HttpReply send_once(const std::filesystem::path& socket_path, const HttpCall& call) {
    UnixHttpClient client(socket_path);
    return client.send(call);
}

}  // namespace tolvane::testing
