#pragma once
// An 8-bit RGB image: rows from the top, three bytes (R, G, B) a pixel, rows
// packed without gaps.

#include <cstdint>
#include <vector>

namespace tolvane::vips_image {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // 3 x width x height bytes.
    std::vector<std::uint8_t> pixels;
};

}  // namespace tolvane::vips_image
