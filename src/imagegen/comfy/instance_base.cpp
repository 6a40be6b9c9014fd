#include "imagegen/comfy/instance_base.hpp"

#include "imagegen/comfy/server_url.hpp"
#include "imagegen/comfy/settings_store.hpp"
#include "servers/promptkit/white_space.hpp"

namespace tolvane::imagegen::comfy {

TextResult<std::string> instance_base(const std::filesystem::path& app_dir) {
    const ComfySettings settings = load_settings(app_dir);
    std::string base(promptkit::trim_white_space(settings.base_url));
    if (base.empty()) return std::unexpected("Set the instance address first, then try again.");
    // The stored address is normalised on save, but the file may be edited by hand.
    if (const auto url = parse_server_url(base); url && url->has_user_info) {
        return std::unexpected("Credentials in the server address are not supported");
    }
    return base;
}

}  // namespace tolvane::imagegen::comfy
