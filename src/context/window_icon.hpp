#pragma once
// The main window's default icon, drawn in code: a paper-coloured tile
// (#f6f1e7) with rounded, transparent corners, bearing the application's
// mark in #b96a47.

#include <cstdint>
#include <vector>

namespace tolvane::context {

// Rows top to bottom, 4 bytes a pixel: red, green, blue, alpha.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// 32 x 32 pixels, 4096 bytes.
RgbaImage default_window_icon();

}  // namespace tolvane::context
