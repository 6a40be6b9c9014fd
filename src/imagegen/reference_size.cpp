/*
 * Computes a canvas from width and height alone: shrink if the longer side is over the limit, then
 * floor both sides.
 */
#include "imagegen/reference_size.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane::imagegen {

namespace {

// Rounding comes before the floor to 16: a product a hair under 2048 would otherwise be cut to
// 2047 and then to 2032.
std::uint32_t scaled(std::uint32_t side, double factor) {
    const double rounded = std::round(side * factor);
    return static_cast<std::uint32_t>(
        std::clamp(rounded, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

// Clears the low four bits: 1000 becomes 992, and 15 becomes 0.
std::uint32_t floor_to_16(std::uint32_t side) {
    return side & ~std::uint32_t{15};
}

}  // namespace

std::optional<vips_image::ImageSize> fit_reference_size(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t longer = std::max(width, height);
    if (longer > REFERENCE_MAX_SIDE) {
        const double factor = static_cast<double>(REFERENCE_MAX_SIDE) / longer;
        width = scaled(width, factor);
        height = scaled(height, factor);
    }
    width = floor_to_16(width);
    height = floor_to_16(height);
    // A very narrow image can fail only after scaling: 4000 x 20 shrinks to 2048 x 10, whose short
    // side floors to 0.
    if (width == 0 || height == 0) return std::nullopt;
    return vips_image::ImageSize{std::min(width, REFERENCE_MAX_SIDE),
                                 std::min(height, REFERENCE_MAX_SIDE)};
}

}  // namespace tolvane::imagegen
