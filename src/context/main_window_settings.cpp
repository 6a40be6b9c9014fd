/*
 * Supplies the fixed settings of the main window, sharing its title with the product name.
 */
#include "context/main_window_settings.hpp"

#include "context/app_info.hpp"

namespace tolvane::context {

MainWindowSettings main_window_settings() {
    // Designated initialisers must follow the order of the struct's fields. The flags default to
    // false there, so dropping a line such as .visible or .closable turns that feature off instead
    // of restoring a usual value.
    return MainWindowSettings{
        .label = "main",
        .url = "index.html",
        .title = std::string(PRODUCT_NAME),
        .width = 1280,
        .height = 800,
        .min_width = 800,
        .min_height = 600,
        .center = true,
        .create = true,
        .devtools = true,
        .resizable = true,
        .maximizable = true,
        .minimizable = true,
        .closable = true,
        .decorations = true,
        .shadow = true,
        .visible = true,
        .focus = true,
        .fullscreen = false,
        .maximized = false,
        .transparent = false,
        .always_on_top = false,
        .always_on_bottom = false,
        .skip_taskbar = false,
        .drag_drop_enabled = true,
        .incognito = false,
    };
}

}  // namespace tolvane::context
