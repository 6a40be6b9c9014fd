/*
 * Fills the settings record of the one window from the application's name and entry address, with
 * a fixed starting and smallest size.
 */
#include "shell/window_settings.hpp"

#include "shell/app_info.hpp"
#include "shell/app_origin.hpp"

namespace tolvane::shell {

WindowSettings main_window_settings() {
    return WindowSettings{
        .label = "main",
        .title = std::string(PRODUCT_NAME),
        .url = std::string(APP_ENTRY_URL),
        .width = 1280,
        .height = 800,
        .min_width = 800,
        .min_height = 600,
    };
}

}  // namespace tolvane::shell
