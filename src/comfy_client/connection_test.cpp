#include "comfy_client/connection_test.hpp"

#include <nlohmann/json.hpp>

#include "comfy_client/base_url.hpp"
#include "comfy_client/system_stats.hpp"

namespace tolvane::imagegen::comfy {

ComfyConnectionInfo test_connection(std::string_view typed, ServerTimeouts timeouts) {
    const auto base_url = normalize_base_url(typed);
    if (!base_url) return {.ok = false, .error = base_url.error()};
    const auto stats = fetch_system_stats(ComfyServer(*base_url, timeouts));
    if (!stats) return {.ok = false, .error = stats.error().message};
    return parse_system_stats(*stats);
}

}  // namespace tolvane::imagegen::comfy
