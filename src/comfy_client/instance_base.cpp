#include "comfy_client/instance_base.hpp"

#include "comfy_client/settings_store.hpp"
#include "infra/http/server_url.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> instance_base(const std::filesystem::path& app_dir) {
    const ComfySettings settings = load_settings(app_dir);
    std::string base(trim_unicode_space(settings.base_url));
    if (base.empty()) return std::unexpected("Set the instance address first, then try again.");
    // The stored address is normalised on save, but the file may be edited by hand.
    if (const auto url = http::parse_server_url(base); url && url->has_user_info) {
        return std::unexpected(std::string(http::CREDENTIALS_REFUSED));
    }
    return base;
}

}  // namespace tolvane::imagegen::comfy
