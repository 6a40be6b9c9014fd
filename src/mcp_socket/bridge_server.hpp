#pragma once
// The bridge's HTTP/1.1 server on its Unix socket. Start-up, in order: the
// socket's folder is created and set to 0700; a socket already at the path is
// taken over only when nothing answers on it (a live one belongs to another
// instance and is left alone); the listener is bound and the socket set to
// 0600. Connections are read and written on a fixed pool of worker threads,
// each after its peer has been checked to run as the same user, and each
// request is handled on a thread of its own. An accept that fails (out of
// descriptors, typically) is logged and accepting resumes after a pause; a
// connection that has not sent a request's whole head within the head limit
// is closed (of its accept for its first request), one that sends only part
// of a request once the read limit has passed since its first byte, one that
// waits for its next request once the idle limit has passed since its last
// answer; at the cap on open connections a new one waits to be accepted until
// one has closed for it, as open_connections.hpp chooses: one without a whole
// head (past a short grace) first, then one a burst left answered, an agent's
// kept connection last. Start-up
// bounds the process's allocator arenas, which the request threads share, and
// raises the soft limit on descriptors as far as the cap needs. Stopping closes the
// listener, lets every request in flight finish and be answered, closes the
// connections and removes the socket file.
//
// Errors of start: "socket path has no parent", "create_dir_all({}): {}",
// "chmod({}, 0o700): {}", "bind({}): {}" (also for a live socket of another
// instance and a path too long for a socket address), "chmod({}, 0o600): {}".
// Threads: start and stop from one owning thread; stop is idempotent.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "infra/result.hpp"
#include "infra/waitable_clock.hpp"
#include "mcp_socket/bridge_state.hpp"

namespace tolvane::mcp_socket {

struct BridgeServerOptions {
    // How long accepting rests after an accept failed before it tries again.
    std::chrono::milliseconds accept_retry_pause{100};
    // How long a request's head may take to arrive whole: from the accept for
    // a connection's first request, from its first byte for a later one; on `clock`.
    std::chrono::seconds head_limit{5};
    // How long a request's head and body may take to arrive, from its first byte.
    std::chrono::milliseconds request_read_limit{30'000};
    // How many connections may be open at once; none: the cap of
    // descriptor_limit.hpp on the descriptor limit that start raises.
    std::optional<std::size_t> max_connections;
    // How long a connection may wait for its next request, on `clock`.
    std::chrono::seconds idle_limit{60};
    // How long a connection whose request head has not arrived whole is left
    // alone at the cap (from its accept, or from a later request's first
    // byte), the time a client may take between its dial and its whole
    // request; on `clock`.
    std::chrono::milliseconds head_grace{250};
    // How long a request thread waits for a request before it ends, on `clock`.
    std::chrono::seconds request_thread_idle_limit{10};
    const WaitableClock* clock = &system_waitable_clock();
};

class BridgeServer {
public:
    static TextResult<std::unique_ptr<BridgeServer>> start(std::filesystem::path socket_path,
                                                           BridgeState state,
                                                           BridgeServerOptions options = {});
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    const std::filesystem::path& socket_path() const;
    // True for the call that stopped it, false once stopped.
    bool stop();

    struct Impl;

private:
    explicit BridgeServer(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

}  // namespace tolvane::mcp_socket
