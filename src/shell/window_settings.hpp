#pragma once
// What a window is made of when it is created.

#include <string>

namespace tolvane::shell {

struct WindowSettings {
    std::string label;
    std::string title;
    std::string url;
    int width = 0;  // inner size, logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

// The application's only window: "main", titled "Tolvane", 1280 x 800 and never
// smaller than 800 x 600, centred, showing the interface's entry document.
WindowSettings main_window_settings();

}  // namespace tolvane::shell
