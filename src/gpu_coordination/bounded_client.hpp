#pragma once
// An HTTP client made for one purpose of coordination (probing and reading a
// management API, unloading a model): every request it sends carries the
// purpose's connect and overall limits and follows no redirect, so a 3xx
// answer is just an answer and a silent backend costs at most the overall
// limit.
//
// Errors: those of http::HttpClient. Threads: immutable; calls may run side
// by side from any thread and block for the whole exchange.

#include <chrono>

#include "infra/http/http_client.hpp"

namespace tolvane::gpu_coordination {

struct ClientLimits {
    std::chrono::milliseconds connect;
    // The whole exchange, body included.
    std::chrono::milliseconds overall;
};

class BoundedClient {
public:
    explicit BoundedClient(ClientLimits limits) : m_limits(limits) {}

    const ClientLimits& limits() const { return m_limits; }
    // `request` with this client's limits, redirects off.
    http::HttpResult<http::Response> send(http::Request request) const;

private:
    ClientLimits m_limits;
    http::HttpClient m_http;
};

}  // namespace tolvane::gpu_coordination
