#include "mcp_socket/bridge_server.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>
#include <vector>

#include "infra/log.hpp"
#include "mcp_socket/bridge_connection.hpp"

namespace tolvane::mcp_socket {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using LocalStream = asio::local::stream_protocol;

// Every request is served on one of these threads, however many connections
// are open. The allocator gives each thread that allocates an arena of its
// own and keeps what was freed there for later; a thread per connection left
// one arena behind per concurrent connection, each holding the megabyte
// bodies it had served (over 250 MB after 50 agents). Two threads keep that
// to two arenas reused by every request. The handlers do short disk work only
// (long jobs run in the background) and a write waits only on another write
// that is running, so two threads keep many agents answered.
constexpr int WORKER_THREADS = 2;

struct BridgeServer::Impl {
    fs::path socket_path;
    BridgeState state;
    BridgeServerOptions options;
    asio::io_context io{WORKER_THREADS};
    // Accepting, its pause after a failure and closing the listener run one at
    // a time on its strand.
    LocalStream::acceptor acceptor{asio::make_strand(io)};
    asio::steady_timer accept_pause{acceptor.get_executor()};
    // Only the first failure of a run of them is logged: out of descriptors,
    // every retry fails the same way until some are free again.
    bool accept_failing = false;
    OpenConnections connections;
    std::vector<std::thread> workers;
};

namespace {

using Impl = BridgeServer::Impl;

std::string os_text(int code) {
    return std::error_code(code, std::system_category()).message();
}

// True when a server answers at the path: then it is another instance's.
bool someone_listens(const fs::path& path) {
    asio::io_context io;
    LocalStream::socket probe(io);
    boost::system::error_code error;
    try {
        probe.connect(LocalStream::endpoint(path.native()), error);
    } catch (const boost::system::system_error&) {
        return false;  // too long for an address: the bind reports it
    }
    return !error;
}

void accept_next(Impl* impl);

// The listener stays readable while the failure lasts, so accepting again at
// once would spin; it rests for the pause instead.
void accept_after_pause(Impl* impl, const boost::system::error_code& error) {
    if (!impl->accept_failing) {
        log::write(log::Level::Error, "mcp", "uds accept failed",
                   {{"event", "MCP_SOCKET_ACCEPT_FAILED"}, {"error", error.message()}});
    }
    impl->accept_failing = true;
    impl->accept_pause.expires_after(impl->options.accept_retry_pause);
    impl->accept_pause.async_wait([impl](boost::system::error_code waited) {
        if (waited || impl->connections.stopping()) return;
        accept_next(impl);
    });
}

// The pool outlives every pending accept, so the raw pointer stays valid.
void accept_next(Impl* impl) {
    impl->acceptor.async_accept(asio::make_strand(impl->io), [impl](boost::system::error_code error,
                                                                    LocalStream::socket socket) {
        if (impl->connections.stopping()) return;
        if (error) {
            if (error == asio::error::interrupted || error == asio::error::connection_aborted) {
                return accept_next(impl);
            }
            return accept_after_pause(impl, error);
        }
        impl->accept_failing = false;
        if (impl->connections.add(socket.native_handle())) {
            serve_connection(std::move(socket), impl->state, impl->connections,
                             impl->options.request_read_limit);
        }
        accept_next(impl);
    });
}

TextResult<void> prepare_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return std::unexpected(
            fmt::format("create_dir_all({}): {}", folder.string(), error.message()));
    if (::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected(
            fmt::format("chmod({}, 0o700): {}", folder.string(), os_text(errno)));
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
        const LocalStream::endpoint endpoint(path);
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
                                                              BridgeState state,
                                                              BridgeServerOptions options) {
    if (!socket_path.has_parent_path()) {
        return std::unexpected<std::string>("socket path has no parent");
    }
    TRY(prepare_folder(socket_path.parent_path()));
    auto impl = std::make_shared<Impl>();
    impl->socket_path = std::move(socket_path);
    impl->state = std::move(state);
    impl->options = options;
    TRY(bind_listener(*impl));
    accept_next(impl.get());
    for (int i = 0; i < WORKER_THREADS; ++i) {
        impl->workers.emplace_back([io = &impl->io] { io->run(); });
    }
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
    if (m_impl->workers.empty()) return false;
    // An idle connection's read ends at once; one in flight still writes its answer.
    m_impl->connections.stop();
    asio::post(m_impl->acceptor.get_executor(), [impl = m_impl.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->accept_pause.cancel();
    });
    // The pool runs out of work once the listener is closed and the last connection has ended.
    for (std::thread& worker : m_impl->workers) worker.join();
    m_impl->workers.clear();
    std::error_code removal;
    fs::remove(m_impl->socket_path, removal);
    return true;
}

}  // namespace tolvane::mcp_socket
