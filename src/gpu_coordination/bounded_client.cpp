/*
 * Overwrites the limits and redirect policy of its own copy of the request, so whatever a caller
 * set there never wins.
 */
#include "gpu_coordination/bounded_client.hpp"

namespace tolvane::gpu_coordination {

http::HttpResult<http::Response> BoundedClient::send(http::Request request) const {
    request.connect_timeout = m_limits.connect;
    request.timeout = m_limits.overall;
    request.follow_redirects = http::FollowRedirects::No;
    return m_http.send(request);
}

}  // namespace tolvane::gpu_coordination
