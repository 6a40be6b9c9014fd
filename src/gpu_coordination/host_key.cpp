#include "gpu_coordination/host_key.hpp"

#include <fmt/format.h>

#include "imagegen/comfy/server_url.hpp"
#include "servers/promptkit/white_space.hpp"

namespace tolvane::gpu_coordination {

std::optional<std::string> host_key(std::string_view url) {
    const auto parsed = imagegen::comfy::parse_server_url(promptkit::trim_white_space(url));
    if (!parsed || parsed->host.empty()) return std::nullopt;
    const bool secure = parsed->scheme == "https" || parsed->scheme == "wss";
    const std::uint16_t port = parsed->port.value_or(secure ? 443 : 80);
    return fmt::format("{}:{}", parsed->host, port);
}

}  // namespace tolvane::gpu_coordination
