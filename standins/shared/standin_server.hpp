#pragma once
// The HTTP/1.1 server of a stand-in on 127.0.0.1. Each request is logged,
// meets its route's scripted fault if one is set, and is otherwise answered by
// the route table. Connections are kept alive as the client asks.
//
// Threads: one accepts, each connection gets its own for blocking reads and
// writes. The log and the fault script may be used from any thread while the
// server runs. stop() (also run by the destructor) closes the listener, wakes
// every delay and stall, cuts every open connection and returns once all its
// threads are done.

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "infra/result.hpp"
#include "shared/delay_timer.hpp"
#include "shared/fault_script.hpp"
#include "shared/request_log.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins {

struct ServerOptions {
    unsigned short port = 0;  // 0: a free port chosen by the system
    // Spends scripted delays; null: the steady clock.
    std::shared_ptr<DelayTimer> delay_timer;
};

class StandinServer {
public:
    // Errors: IoError when the address cannot be bound (the port is taken).
    static Result<std::unique_ptr<StandinServer>> start(RouteTable routes,
                                                        ServerOptions options = {});

    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    unsigned short port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path) const;
    RequestLog& request_log();
    FaultScript& faults();

    // Idempotent.
    void stop();

    // What the server's threads share; opaque outside the server.
    struct State;

private:
    explicit StandinServer(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_accept_thread;
};

}  // namespace tolvane::standins
