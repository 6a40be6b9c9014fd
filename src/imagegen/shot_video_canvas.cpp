/*
 * Computes a long and a short side from the frame's ratio and assigns them to width and height
 * last, so portrait and landscape share one calculation.
 */
#include "imagegen/shot_video_canvas.hpp"

#include <algorithm>
#include <cmath>

namespace tolvane::imagegen {

namespace {

constexpr double GRID = 32.0;
constexpr std::uint32_t MAX_LONG = 1344;

// Rounds to the nearest multiple of 32, never below 32.
std::uint32_t on_grid(double side) {
    return std::max(std::uint32_t{32}, static_cast<std::uint32_t>(std::round(side / GRID) * GRID));
}

}  // namespace

vips_image::ImageSize shot_video_canvas(std::uint32_t frame_width, std::uint32_t frame_height,
                                        bool final_tier) {
    const bool unknown = frame_width == 0 || frame_height == 0;
    const std::uint32_t width = unknown ? 16 : frame_width;
    const std::uint32_t height = unknown ? 9 : frame_height;
    const double ratio =
        static_cast<double>(std::max(width, height)) / static_cast<double>(std::min(width, height));
    // For 1920×1080 the draft long side is 853.3, which becomes 864. The final one reaches 1376,
    // is capped at 1344, and the short side is recomputed as 756, which becomes 768.
    std::uint32_t short_side = final_tier ? 768 : 480;
    std::uint32_t long_side = on_grid(short_side * ratio);
    if (long_side > MAX_LONG) {
        long_side = MAX_LONG;
        short_side = on_grid(MAX_LONG / ratio);
    }
    if (width >= height) return {long_side, short_side};
    return {short_side, long_side};
}

}  // namespace tolvane::imagegen
