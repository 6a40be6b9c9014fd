#include "gpu_coordination/configured_comfy.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

#include "comfy_client/settings_store.hpp"
#include "comfy_client/system_stats.hpp"
#include "gpu_coordination/host_key.hpp"
#include "gpu_coordination/render_headroom.hpp"
#include "gpu_coordination/user_info.hpp"
#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

using imagegen::comfy::ComfySettings;

enum class AddressProblem { NotConfigured, Credentials };

// Why the stored address cannot be asked; none when it can.
std::optional<AddressProblem> address_problem(const std::string& base_url) {
    const std::string_view trimmed = trim_unicode_space(base_url);
    if (trimmed.empty()) return AddressProblem::NotConfigured;
    if (const auto url = http::parse_server_url(trimmed); url && url->has_user_info) {
        return AddressProblem::Credentials;
    }
    return std::nullopt;
}

std::string problem_text(AddressProblem problem) {
    return std::string(problem == AddressProblem::NotConfigured ? NO_COMFY_ADDRESS
                                                                : http::CREDENTIALS_REFUSED);
}

}  // namespace

ComfyGpuInfo comfy_gpu_status(const std::filesystem::path& app_dir,
                              const imagegen::comfy::ServerTimeouts& timeouts) {
    const ComfySettings settings = imagegen::comfy::load_settings(app_dir);
    ComfyGpuInfo info{
        .coordinate_gpu = settings.coordinate_gpu,
        .min_free_before_render_mb = render_headroom_mb(settings),
    };
    const std::optional<AddressProblem> problem = address_problem(settings.base_url);
    if (problem != AddressProblem::NotConfigured) {
        info.base_url = strip_user_info(settings.base_url);
        info.host_key = host_key(info.base_url);
    }
    if (problem) {
        info.error = problem_text(*problem);
        return info;
    }
    auto stats = imagegen::comfy::fetch_system_stats(
        imagegen::comfy::ComfyServer(settings.base_url, timeouts));
    if (!stats) {
        info.error = std::move(stats).error().message;
        return info;
    }
    imagegen::comfy::ComfyConnectionInfo parsed = imagegen::comfy::parse_system_stats(*stats);
    info.ok = true;
    info.version = std::move(parsed.version);
    info.device_name = std::move(parsed.device_name);
    info.vram_total_mb = parsed.vram_total_mb;
    info.vram_free_mb = parsed.vram_free_mb;
    info.torch_vram_total_mb = parsed.torch_vram_total_mb;
    info.devices = std::move(parsed.devices);
    return info;
}

FreeResult free_configured_comfy(GpuCoordinationState& state, const std::filesystem::path& app_dir,
                                 ConfirmIdle confirm, const WaitableClock& clock,
                                 const imagegen::comfy::ServerTimeouts& timeouts) {
    const ComfySettings settings = imagegen::comfy::load_settings(app_dir);
    if (const auto problem = address_problem(settings.base_url)) {
        return FreeResult{
            .ok = false,
            .refused = *problem == AddressProblem::NotConfigured
                           ? std::optional(FreeRefusal::NotConfigured)
                           : std::nullopt,
            .error = problem_text(*problem),
        };
    }
    FreeResult result = free_comfy_models(imagegen::comfy::ComfyServer(settings.base_url, timeouts),
                                          confirm, clock);
    if (result.ok) state.note_change();
    return result;
}

}  // namespace tolvane::gpu_coordination
