#include "mcp_socket/bridge_server.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <fmt/format.h>
#include <mutex>
#include <set>
#include <thread>

#include "infra/exception_text.hpp"
#include "infra/log.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_socket/peer_credentials.hpp"
#include "mcp_socket/router.hpp"

namespace tolvane::mcp_socket {

namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace fs = std::filesystem;
using local = asio::local::stream_protocol;

struct BridgeServer::Impl {
    fs::path socket_path;
    BridgeState state;
    asio::io_context io;
    local::acceptor acceptor{io};
    std::thread accept_thread;

    std::mutex mutex;
    std::condition_variable connections_done;
    std::set<int> open_sockets;
    int running_connections = 0;
    bool stopping = false;
};

namespace {

using Impl = BridgeServer::Impl;

std::string os_text(int code) {
    return std::error_code(code, std::system_category()).message();
}

// True when a server answers at the path: then it is another instance's.
bool someone_listens(const fs::path& path) {
    asio::io_context io;
    local::socket probe(io);
    boost::system::error_code error;
    try {
        probe.connect(local::endpoint(path.native()), error);
    } catch (const boost::system::system_error&) {
        return false;  // too long for an address: the bind reports it
    }
    return !error;
}

BridgeRequest to_bridge_request(const http::request<http::string_body>& message,
                                bool body_too_large) {
    const std::string_view target = message.target();
    const std::size_t question = target.find('?');
    BridgeRequest request;
    request.method = std::string(message.method_string());
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    for (const auto& field : message) {
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = message.body();
    request.body_too_large = body_too_large;
    return request;
}

http::response<http::string_body> to_message(BridgeResponse response, unsigned version,
                                             bool keep_alive) {
    http::response<http::string_body> message{static_cast<http::status>(response.status), version};
    if (!response.content_type.empty()) message.set(http::field::content_type, response.content_type);
    message.body() = std::move(response.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    return message;
}

BridgeResponse answer(const BridgeState& state, const BridgeRequest& request) {
    try {
        return route_request(state, request);
    } catch (...) {
        log::write(log::Level::Error, "mcp", "bridge handler threw",
                   {{"event", "MCP_HANDLER_EXCEPTION"}, {"error", exception_text(std::current_exception())}});
        return BridgeError::generic_failure().into_response();
    }
}

// One request and its answer; false when the connection must close afterwards.
bool serve_one(Impl& impl, local::socket& socket, boost::beast::flat_buffer& buffer) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    boost::system::error_code error;
    http::read_header(socket, buffer, parser, error);
    if (error) return false;
    const std::string_view target = parser.get().target();
    const std::size_t limit = body_limit_for(target.substr(0, target.find('?')));
    bool too_large = parser.content_length() && *parser.content_length() > limit;
    if (!too_large) {
        parser.body_limit(limit);
        http::read(socket, buffer, parser, error);
        if (error == http::error::body_limit) {
            too_large = true;
        } else if (error) {
            return false;
        }
    }
    const auto& message = parser.get();
    BridgeResponse response = answer(impl.state, to_bridge_request(message, too_large));
    bool keep_alive = message.keep_alive() && !too_large;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.stopping) keep_alive = false;
    }
    http::write(socket, to_message(std::move(response), message.version(), keep_alive), error);
    return !error && keep_alive;
}

void serve_connection(const std::shared_ptr<Impl>& impl, local::socket socket) {
    const int handle = socket.native_handle();
    if (!is_same_user(peer_credentials(handle), ::geteuid())) {
        log::write(log::Level::Warn, "mcp", "refused a connection from another user",
                   {{"event", "MCP_PEER_REFUSED"}});
    } else {
        boost::beast::flat_buffer buffer;
        while (serve_one(*impl, socket, buffer)) {
        }
    }
    std::lock_guard lock(impl->mutex);
    impl->open_sockets.erase(handle);
    boost::system::error_code ignored;
    socket.shutdown(local::socket::shutdown_both, ignored);
    socket.close(ignored);
    --impl->running_connections;
    impl->connections_done.notify_all();
}

void accept_loop(const std::shared_ptr<Impl>& impl) {
    for (;;) {
        local::socket socket(impl->io);
        boost::system::error_code error;
        impl->acceptor.accept(socket, error);
        std::lock_guard lock(impl->mutex);
        if (impl->stopping) return;
        if (error) {
            if (error == asio::error::interrupted || error == asio::error::connection_aborted) {
                continue;
            }
            log::write(log::Level::Error, "mcp", "uds accept failed",
                       {{"event", "MCP_SOCKET_ACCEPT_FAILED"}, {"error", error.message()}});
            return;
        }
        impl->open_sockets.insert(socket.native_handle());
        ++impl->running_connections;
        std::thread(serve_connection, impl, std::move(socket)).detach();
    }
}

TextResult<void> prepare_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(fmt::format("create_dir_all({}): {}", folder.string(), error.message()));
    if (::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected(fmt::format("chmod({}, 0o700): {}", folder.string(), os_text(errno)));
    }
    return {};
}

TextResult<void> bind_listener(Impl& impl) {
    const std::string path = impl.socket_path.string();
    if (someone_listens(impl.socket_path)) {
        return std::unexpected(
            fmt::format("bind({}): another instance is already serving this socket", path));
    }
    // Nothing answers: what lies there is left from a run that ended without cleaning up.
    std::error_code ignored;
    fs::remove(impl.socket_path, ignored);
    boost::system::error_code error;
    try {
        const local::endpoint endpoint(path);
        impl.acceptor.open(endpoint.protocol(), error);
        if (!error) impl.acceptor.bind(endpoint, error);
    } catch (const boost::system::system_error& failure) {
        error = failure.code();
    }
    if (error) return std::unexpected(fmt::format("bind({}): {}", path, error.message()));
    if (::chmod(impl.socket_path.c_str(), 0600) != 0) {
        const int code = errno;
        impl.acceptor.close(error);
        return std::unexpected(fmt::format("chmod({}, 0o600): {}", path, os_text(code)));
    }
    impl.acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::unexpected(fmt::format("bind({}): {}", path, error.message()));
    return {};
}

}  // namespace

TextResult<std::unique_ptr<BridgeServer>> BridgeServer::start(fs::path socket_path,
                                                              BridgeState state) {
    if (!socket_path.has_parent_path()) {
        return std::unexpected<std::string>("socket path has no parent");
    }
    TRY(prepare_folder(socket_path.parent_path()));
    auto impl = std::make_shared<Impl>();
    impl->socket_path = std::move(socket_path);
    impl->state = std::move(state);
    TRY(bind_listener(*impl));
    impl->accept_thread = std::thread(accept_loop, impl);
    return std::unique_ptr<BridgeServer>(new BridgeServer(std::move(impl)));
}

BridgeServer::BridgeServer(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

BridgeServer::~BridgeServer() {
    stop();
}

const fs::path& BridgeServer::socket_path() const {
    return m_impl->socket_path;
}

bool BridgeServer::stop() {
    if (!m_impl->accept_thread.joinable()) return false;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    // Wakes the blocked accept; the loop sees the flag and ends.
    ::shutdown(m_impl->acceptor.native_handle(), SHUT_RDWR);
    m_impl->accept_thread.join();
    boost::system::error_code ignored;
    m_impl->acceptor.close(ignored);
    std::unique_lock lock(m_impl->mutex);
    // An idle connection's read ends at once; one in flight still writes its answer.
    for (int handle : m_impl->open_sockets) ::shutdown(handle, SHUT_RD);
    m_impl->connections_done.wait(lock, [this] { return m_impl->running_connections == 0; });
    lock.unlock();
    std::error_code removal;
    fs::remove(m_impl->socket_path, removal);
    return true;
}

}  // namespace tolvane::mcp_socket
