#include "comfy_client/connection_test.hpp"

#include <nlohmann/json.hpp>

#include "comfy_client/base_url.hpp"
#include "comfy_client/system_stats.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// The probe's failure with its kind and record, so that the page words it as
// it words the same failure of any other command.
ComfyConnectionInfo failed_probe(const Rejection& failure) {
    ComfyConnectionInfo info{.ok = false, .error = failure.message, .error_kind = failure.kind};
    if (failure.record) info.error_record = nlohmann::json::parse(*failure.record, nullptr, false);
    return info;
}

}  // namespace

ComfyConnectionInfo test_connection(std::string_view typed, ServerTimeouts timeouts) {
    const auto base_url = normalize_base_url(typed);
    if (!base_url) return {.ok = false, .error = base_url.error()};
    const auto stats = fetch_system_stats(ComfyServer(*base_url, timeouts));
    if (!stats) return failed_probe(stats.error());
    return parse_system_stats(*stats);
}

}  // namespace tolvane::imagegen::comfy
