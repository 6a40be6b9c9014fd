#pragma once
// Real PNG files from RGB pixels (8-bit RGB, no interlace, one IDAT chunk
// compressed with zlib, filter 0 on every row), for the pictures the
// stand-ins serve. Equal pixels give equal bytes.
//
// Errors: none (zlib cannot fail on a buffer it sized itself). Threads: any.

#include <cstdint>
#include <string>

namespace tolvane::standins {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string pixels;  // rows top to bottom, 3 bytes a pixel, width * height * 3 in all
};

// Stored keeps a large picture quick to build (and large on the wire).
enum class PngCompression { Best, Stored };

std::string encode_png(const RgbImage& image, PngCompression compression);

}  // namespace tolvane::standins
