#pragma once
// The bridge's HTTP/1.1 server on its Unix socket. Start-up, in order: the
// socket's folder is created and set to 0700; a socket already at the path is
// taken over only when nothing answers on it (a live one belongs to another
// instance and is left alone); the listener is bound and the socket set to
// 0600. Connections are served on a fixed pool of worker threads, each after
// its peer has been checked to run as the same user. An accept that fails
// (out of descriptors, typically) is logged and accepting resumes after a
// pause; a connection that sends only part of a request is closed once the
// read limit has passed since its first byte, while one that waits idle for
// its next request is kept. Stopping closes the listener, lets
// every request in flight finish and be answered, closes the connections and
// removes the socket file.
//
// Errors of start: "socket path has no parent", "create_dir_all({}): {}",
// "chmod({}, 0o700): {}", "bind({}): {}" (also for a live socket of another
// instance and a path too long for a socket address), "chmod({}, 0o600): {}".
// Threads: start and stop from one owning thread; stop is idempotent.

#include <chrono>
#include <filesystem>
#include <memory>

#include "infra/result.hpp"
#include "mcp_socket/bridge_state.hpp"

namespace tolvane::mcp_socket {

struct BridgeServerOptions {
    // How long accepting rests after an accept failed before it tries again.
    std::chrono::milliseconds accept_retry_pause{100};
    // How long a request's head and body may take to arrive, from its first byte.
    std::chrono::milliseconds request_read_limit{30'000};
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
