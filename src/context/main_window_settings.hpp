#pragma once
// The application's one window, as the shell creates it at start-up. What is
// not listed here (theme, background colour, user agent, position, maximum
// size) the window does not set: the shell's ordinary window applies.

#include <string>

namespace tolvane::context {

struct MainWindowSettings {
    std::string label;  // the access table grants by this label
    std::string url;    // resolved against the application's own origin
    std::string title;
    double width = 0;  // inner size, logical pixels
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    bool center = false;
    bool create = false;  // created at start-up
    bool devtools = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool decorations = false;
    bool shadow = false;
    bool visible = false;
    bool focus = false;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool drag_drop_enabled = false;  // the webview's own handling of dropped files
    bool incognito = false;
};

// "main", "index.html", titled with the product name, 1280 x 800 and never
// smaller than 800 x 600, centred, inspector available, otherwise an ordinary
// resizable, decorated window shown and focused at start.
MainWindowSettings main_window_settings();

}  // namespace tolvane::context
