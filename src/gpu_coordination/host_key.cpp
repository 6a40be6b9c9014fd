/*
 * Reduces differently typed addresses of one server to the same key by always writing the port
 * out.
 */
#include "gpu_coordination/host_key.hpp"

#include <fmt/format.h>

#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {

std::optional<std::string> host_key(std::string_view url) {
    const auto parsed = http::parse_server_url(trim_unicode_space(url));
    if (!parsed || parsed->host.empty()) return std::nullopt;
    const bool secure = parsed->scheme == "https" || parsed->scheme == "wss";
    // Host gpu gives "gpu:80" whether typed with http and no port or with ws and port 80.
    const std::uint16_t port = parsed->port.value_or(secure ? 443 : 80);
    return fmt::format("{}:{}", parsed->host, port);
}

}  // namespace tolvane::gpu_coordination
