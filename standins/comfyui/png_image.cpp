#include "comfyui/png_image.hpp"

#include "shared/png_image.hpp"

namespace tolvane::standins::comfyui {
namespace {

// A gradient with seeded noise on top, so the small picture does not shrink
// to nothing and the large one stays large.
RgbImage pixels(PngSize size, std::uint64_t seed) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    RgbImage image{size.width, size.height, {}};
    image.pixels.reserve(static_cast<std::size_t>(size.height) * size.width * 3);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            image.pixels.push_back(static_cast<char>((x * 255 / size.width) ^ (state & 0x3F)));
            image.pixels.push_back(
                static_cast<char>((y * 255 / size.height) ^ ((state >> 8) & 0x3F)));
            image.pixels.push_back(static_cast<char>(state >> 16));
        }
    }
    return image;
}

}  // namespace

PngSize png_size_of(OutputSize size) {
    // 1200 × 1200 RGB is 4 321 200 bytes before the chunks: past 4 MiB.
    return size == OutputSize::Small ? PngSize{40, 32} : PngSize{1200, 1200};
}

std::string seeded_png(OutputSize size, std::uint64_t seed) {
    return encode_png(pixels(png_size_of(size), seed),
                      size == OutputSize::Small ? PngCompression::Best : PngCompression::Stored);
}

}  // namespace tolvane::standins::comfyui
