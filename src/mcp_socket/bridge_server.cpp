#include "mcp_socket/bridge_server.hpp"

#include <malloc.h>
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
#include "infra/request_threads.hpp"
#include "mcp_socket/bridge_connection.hpp"
#include "mcp_socket/descriptor_limit.hpp"
#include "mcp_socket/open_connections.hpp"

namespace tolvane::mcp_socket {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using LocalStream = asio::local::stream_protocol;

// Sockets are read and written on these threads, however many connections
// are open; each request is handled on a request thread of its own, so that
// no call waits for a worker another call holds.
constexpr int WORKER_THREADS = 2;

// The allocator gives each thread that allocates an arena of its own, up to
// eight per processor, and each arena keeps what was freed in it for later: a
// thread per request in a burst of 50 agents left over 300 MB behind, one
// arena per thread holding the megabyte bodies it had handled. With at most
// this many arenas the threads share them and the burst's memory is reused.
constexpr int ALLOCATOR_ARENAS = 8;

struct BridgeServer::Impl {
    explicit Impl(BridgeServerOptions given)
        : options(given),
          connections(*given.clock, {.max_open = given.max_connections.value_or(0),
                                     .head_limit = given.head_limit,
                                     .idle_limit = given.idle_limit,
                                     .head_grace = given.head_grace}),
          request_threads(*given.clock, given.request_thread_idle_limit) {}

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
    RequestThreads request_threads;
    ConnectionServices services{state, connections, request_threads, options.request_read_limit};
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

void accept_when_room(Impl* impl);

// The pool outlives every pending accept, so the raw pointer stays valid.
void accept_next(Impl* impl) {
    if (impl->connections.full()) return accept_when_room(impl);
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
            serve_connection(std::move(socket), impl->services);
        }
        accept_next(impl);
    });
}

// At the cap, a connection that comes waits in the listen queue, which holds
// none of this process's descriptors, until one has closed for it.
void accept_when_room(Impl* impl) {
    impl->acceptor.async_wait(LocalStream::acceptor::wait_read,
                              [impl](boost::system::error_code error) {
                                  if (impl->connections.stopping()) return;
                                  if (error) return accept_after_pause(impl, error);
                                  const bool room = impl->connections.room_for_one([impl] {
                                      asio::post(impl->acceptor.get_executor(), [impl] {
                                          if (!impl->connections.stopping()) accept_next(impl);
                                      });
                                  });
                                  if (room) accept_next(impl);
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
    ::mallopt(M_ARENA_MAX, ALLOCATOR_ARENAS);
    const std::size_t descriptors = raise_descriptor_limit();
    if (!options.max_connections) options.max_connections = connection_cap(descriptors);
    TRY(prepare_folder(socket_path.parent_path()));
    auto impl = std::make_shared<Impl>(options);
    impl->socket_path = std::move(socket_path);
    impl->state = std::move(state);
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
    // Every answer has been written; a request thread may still be letting go of its request.
    m_impl->request_threads.stop();
    std::error_code removal;
    fs::remove(m_impl->socket_path, removal);
    return true;
}

}  // namespace tolvane::mcp_socket
