/*
 * Converts interleaved RGB bytes into three consecutive float planes, flipping columns on the way
 * when asked. Rows are taken as tightly packed, 3 * width bytes each.
 */
#include "figcount_detector/preprocess.hpp"

#include <cstddef>

namespace tolvane::figcount {

std::vector<float> preprocess(const vips_image::RgbImage& image, Orientation orientation) {
    const std::size_t width = image.width;
    const std::size_t plane = width * image.height;
    std::vector<float> input(3 * plane);
    const bool mirrored = orientation == Orientation::Mirrored;
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + 3 * width * y;
        float* out = input.data() + width * y;
        for (std::size_t x = 0; x < width; ++x) {
            // Only the read side is mirrored: at width 4, output column 0 takes source column 3,
            // with its channels still in R, G, B order.
            const std::uint8_t* pixel = row + 3 * (mirrored ? width - 1 - x : x);
            out[x] = static_cast<float>(pixel[0]) / 255.0F;
            out[plane + x] = static_cast<float>(pixel[1]) / 255.0F;
            out[2 * plane + x] = static_cast<float>(pixel[2]) / 255.0F;
        }
    }
    return input;
}

}  // namespace tolvane::figcount
