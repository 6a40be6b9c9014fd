#include "context/window_icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

namespace tolvane::context {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

constexpr Pixel PAPER = {0xf6, 0xf1, 0xe7, 0xff};
constexpr Pixel MARK = {0xb9, 0x6a, 0x47, 0xff};

TEST(DefaultWindowIcon, IsA32PixelRgbaTile) {
    const RgbaImage icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    EXPECT_EQ(icon.rgba.size(), 4096u);
}

TEST(DefaultWindowIcon, HasTransparentCornersAroundPaperAndTheMark) {
    const RgbaImage icon = default_window_icon();
    for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}}) {
        EXPECT_EQ(pixel_at(icon, x, y)[3], 0) << x << "," << y;
    }
    // The edges between the corners are paper: the tile fills the icon.
    for (auto [x, y] : {std::pair{16u, 0u}, {0u, 16u}, {31u, 16u}, {16u, 31u}}) {
        EXPECT_EQ(pixel_at(icon, x, y), PAPER) << x << "," << y;
    }

    std::map<Pixel, int> counts;
    for (std::uint32_t y = 0; y < icon.height; ++y) {
        for (std::uint32_t x = 0; x < icon.width; ++x) {
            const Pixel p = pixel_at(icon, x, y);
            ++counts[p[3] == 0 ? Pixel{} : p];
        }
    }
    // Nothing but the three: transparent, paper and mark, paper the most.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[MARK], 0);
    EXPECT_GT(counts[PAPER], 32 * 32 / 2);
    EXPECT_GT(counts[Pixel{}], 4);
    // Symmetric corners: each holds the same number of transparent pixels.
    EXPECT_EQ(counts[Pixel{}] % 4, 0);
}

}  // namespace
}  // namespace tolvane::context
