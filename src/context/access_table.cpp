/*
 * Decides whether a window may call a shell facility, by binary search in a list of command keys
 * that is fixed at compile time. The gate looks first at the command's prefix, then at the
 * caller's origin and window label, and last at the list. The table object carries no data of its
 * own: its methods read the one constant list, so all instances answer alike. The opener's URL
 * test stands apart, and the gate does not consult it.
 */
#include "context/access_table.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace tolvane::context {
namespace {

// One row of the list. The key is a view of a string literal, so it stays valid for the whole run.
struct Grant {
    std::string_view key;
    // Plays no part in admitting a call; it only feeds grant_count(). A row with 0 here would
    // still be allowed.
    unsigned grants;  // permission references through which the key is granted
};

// Expanded from the main window's permissions: the core facilities' default
// sets (each reached twice), the window additions, clipboard text, dialogs,
// the opener, restart, the updater and window state. Sorted by key.
constexpr auto ALLOWED = [] {
    // The size must match the number of rows. Too many rows do not compile; too few leave blank
    // entries with an empty key, which sort to the front and are counted by allowed_key_count(). A
    // repeated key would also be counted twice.
    std::array<Grant, 108> table = {{
        {"plugin:app|bundle_type", 2},
        {"plugin:app|identifier", 2},
        {"plugin:app|name", 2},
        {"plugin:app|register_listener", 2},
        {"plugin:app|remove_listener", 2},
        {"plugin:app|shell_version", 2},
        {"plugin:app|version", 2},
        {"plugin:clipboard-manager|read_text", 1},
        {"plugin:clipboard-manager|write_text", 1},
        {"plugin:dialog|ask", 1},
        {"plugin:dialog|confirm", 2},
        {"plugin:dialog|message", 1},
        {"plugin:dialog|open", 2},
        {"plugin:dialog|save", 2},
        {"plugin:event|emit", 2},
        {"plugin:event|emit_to", 2},
        {"plugin:event|listen", 2},
        {"plugin:event|unlisten", 2},
        {"plugin:image|from_bytes", 2},
        {"plugin:image|from_path", 2},
        {"plugin:image|new", 2},
        {"plugin:image|rgba", 2},
        {"plugin:image|size", 2},
        {"plugin:menu|append", 2},
        {"plugin:menu|create_default", 2},
        {"plugin:menu|get", 2},
        {"plugin:menu|insert", 2},
        {"plugin:menu|is_checked", 2},
        {"plugin:menu|is_enabled", 2},
        {"plugin:menu|items", 2},
        {"plugin:menu|new", 2},
        {"plugin:menu|popup", 2},
        {"plugin:menu|prepend", 2},
        {"plugin:menu|remove", 2},
        {"plugin:menu|remove_at", 2},
        {"plugin:menu|set_accelerator", 2},
        {"plugin:menu|set_as_app_menu", 2},
        {"plugin:menu|set_as_help_menu_for_nsapp", 2},
        {"plugin:menu|set_as_window_menu", 2},
        {"plugin:menu|set_as_windows_menu_for_nsapp", 2},
        {"plugin:menu|set_checked", 2},
        {"plugin:menu|set_enabled", 2},
        {"plugin:menu|set_icon", 2},
        {"plugin:menu|set_text", 2},
        {"plugin:menu|text", 2},
        {"plugin:opener|open_url", 1},
        {"plugin:opener|reveal_item_in_dir", 2},
        {"plugin:path|basename", 2},
        {"plugin:path|dirname", 2},
        {"plugin:path|extname", 2},
        {"plugin:path|is_absolute", 2},
        {"plugin:path|join", 2},
        {"plugin:path|normalize", 2},
        {"plugin:path|resolve", 2},
        {"plugin:path|resolve_directory", 2},
        {"plugin:process|restart", 1},
        {"plugin:resources|close", 2},
        {"plugin:tray|get_by_id", 2},
        {"plugin:tray|new", 2},
        {"plugin:tray|remove_by_id", 2},
        {"plugin:tray|set_icon", 2},
        {"plugin:tray|set_icon_as_template", 2},
        {"plugin:tray|set_menu", 2},
        {"plugin:tray|set_show_menu_on_left_click", 2},
        {"plugin:tray|set_temp_dir_path", 2},
        {"plugin:tray|set_title", 2},
        {"plugin:tray|set_tooltip", 2},
        {"plugin:tray|set_visible", 2},
        {"plugin:updater|check", 1},
        {"plugin:updater|download", 1},
        {"plugin:updater|download_and_install", 1},
        {"plugin:updater|install", 1},
        {"plugin:webview|get_all_webviews", 1},
        {"plugin:webview|internal_toggle_devtools", 1},
        {"plugin:webview|webview_position", 1},
        {"plugin:webview|webview_size", 1},
        {"plugin:window-state|filename", 1},
        {"plugin:window-state|restore_state", 1},
        {"plugin:window-state|save_window_state", 1},
        {"plugin:window|available_monitors", 2},
        {"plugin:window|center", 1},
        {"plugin:window|current_monitor", 3},
        {"plugin:window|cursor_position", 2},
        {"plugin:window|destroy", 1},
        {"plugin:window|get_all_windows", 2},
        {"plugin:window|inner_position", 2},
        {"plugin:window|inner_size", 2},
        {"plugin:window|internal_toggle_maximize", 2},
        {"plugin:window|is_always_on_top", 2},
        {"plugin:window|is_closable", 2},
        {"plugin:window|is_decorated", 2},
        {"plugin:window|is_enabled", 2},
        {"plugin:window|is_focused", 2},
        {"plugin:window|is_fullscreen", 2},
        {"plugin:window|is_maximizable", 2},
        {"plugin:window|is_maximized", 2},
        {"plugin:window|is_minimizable", 2},
        {"plugin:window|is_minimized", 2},
        {"plugin:window|is_resizable", 2},
        {"plugin:window|is_visible", 2},
        {"plugin:window|monitor_from_point", 2},
        {"plugin:window|outer_position", 2},
        {"plugin:window|outer_size", 2},
        {"plugin:window|primary_monitor", 2},
        {"plugin:window|scale_factor", 2},
        {"plugin:window|set_size", 1},
        {"plugin:window|theme", 2},
        {"plugin:window|title", 2},
    }};
    // The binary search in is_allowed() depends on this order, so sorting here lets a new row be
    // added anywhere. The order is by byte: "-" comes before "|", which puts the
    // "plugin:window-state|" keys ahead of the "plugin:window|" keys.
    std::ranges::sort(table, {}, &Grant::key);
    return table;
}();

// Must equal the label given in main_window_settings(). If only one of the two changes, every
// facility command from the main window is refused.
constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The opener's global scope ("allow-default-urls" of its default set).
constexpr std::array<std::string_view, 4> OPENER_URL_PREFIXES = {"mailto:", "tel:", "http://",
                                                                 "https://"};

}  // namespace

// Tests the leading characters only, in exact case, so a string can count as a facility command
// without being in the list.
bool is_facility_command(std::string_view command) {
    return command.starts_with(FACILITY_PREFIX);
}

// The text is the same for a wrong window, remote content or a missing key, so it does not tell
// which check refused the call.
std::string not_allowed_message(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}

// Compares the start of the text without parsing it, so the rest of the URL is not examined. An
// empty string matches no prefix and is refused.
bool opener_allows_url(std::string_view url) {
    return std::ranges::any_of(OPENER_URL_PREFIXES,
                               [&](std::string_view prefix) { return url.starts_with(prefix); });
}

// The default constructor is private, which makes this the way for other code to obtain a table.
AccessTable AccessTable::main_window() {
    return AccessTable();
}

bool AccessTable::is_allowed(std::string_view command, std::string_view window_label,
                             ContentOrigin origin) const {
    // Application commands leave here, before origin and label are looked at, so neither affects
    // them.
    if (!is_facility_command(command)) return true;
    // Every grant is for local content in the window "main" (whole-label match).
    if (origin != ContentOrigin::Local || window_label != MAIN_WINDOW_LABEL) return false;
    // Finds the first key not less than the command, which need not be the command itself.
    // "plugin:window|set_title" lands on "plugin:window|theme", so the keys differ and the call is
    // refused; a command sorting after the last key gives end(), which must be tested before it is
    // dereferenced.
    auto found = std::ranges::lower_bound(ALLOWED, command, {}, &Grant::key);
    return found != ALLOWED.end() && found->key == command;
}

std::size_t AccessTable::allowed_key_count() const {
    return ALLOWED.size();
}

// With the present rows: 87 keys at 2, 20 at 1 and one at 3 give 174 + 20 + 3 = 197, against 108
// distinct keys.
std::size_t AccessTable::grant_count() const {
    std::size_t total = 0;
    for (const Grant& grant : ALLOWED) total += grant.grants;
    return total;
}

}  // namespace tolvane::context
