#include "context/window_icon.hpp"

#include <array>

namespace tolvane::context {
namespace {

constexpr int SIZE = 32;
constexpr int CORNER_RADIUS = 5;

constexpr std::array<std::uint8_t, 4> PAPER = {0xf6, 0xf1, 0xe7, 0xff};
constexpr std::array<std::uint8_t, 4> MARK = {0xb9, 0x6a, 0x47, 0xff};
constexpr std::array<std::uint8_t, 4> CLEAR = {0, 0, 0, 0};

// Outside the quarter circle of the nearest corner, measured from the pixel's
// centre in half-pixel units so that the test stays in integers.
bool outside_rounded_corner(int x, int y) {
    const int cx =
        x < CORNER_RADIUS ? CORNER_RADIUS : (x >= SIZE - CORNER_RADIUS ? SIZE - CORNER_RADIUS : -1);
    const int cy =
        y < CORNER_RADIUS ? CORNER_RADIUS : (y >= SIZE - CORNER_RADIUS ? SIZE - CORNER_RADIUS : -1);
    if (cx < 0 || cy < 0) return false;
    const int dx = 2 * x + 1 - 2 * cx;
    const int dy = 2 * y + 1 - 2 * cy;
    return dx * dx + dy * dy > 4 * CORNER_RADIUS * CORNER_RADIUS;
}

// The mark: a "T" whose bar spans the upper middle and whose stem runs down
// the centre.
bool on_mark(int x, int y) {
    const bool bar = y >= 7 && y <= 10 && x >= 7 && x <= 24;
    const bool stem = y >= 11 && y <= 24 && x >= 14 && x <= 17;
    return bar || stem;
}

}  // namespace

RgbaImage default_window_icon() {
    RgbaImage icon{.width = SIZE, .height = SIZE, .rgba = {}};
    icon.rgba.reserve(static_cast<std::size_t>(SIZE) * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const auto& colour = outside_rounded_corner(x, y) ? CLEAR
                                 : on_mark(x, y)              ? MARK
                                                              : PAPER;
            icon.rgba.insert(icon.rgba.end(), colour.begin(), colour.end());
        }
    }
    return icon;
}

}  // namespace tolvane::context
