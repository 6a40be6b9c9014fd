#include "comfyui/png_image.hpp"

#include <zlib.h>

#include <array>

namespace tolvane::standins::comfyui {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
    put_u32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes,
                                                  static_cast<uInt>(typed.size()))));
}

std::string compressed(const std::string& raw, int level) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), level);
    out.resize(size);
    return out;
}

// Rows of filter byte 0 and RGB pixels: a gradient with seeded noise on top,
// so the small picture does not shrink to nothing and the large one stays large.
std::string pixels(PngSize size, std::uint64_t seed) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    std::string raw;
    raw.reserve(static_cast<std::size_t>(size.height) * (size.width * 3 + 1));
    for (std::uint32_t y = 0; y < size.height; ++y) {
        raw.push_back('\0');
        for (std::uint32_t x = 0; x < size.width; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            raw.push_back(static_cast<char>((x * 255 / size.width) ^ (state & 0x3F)));
            raw.push_back(static_cast<char>((y * 255 / size.height) ^ ((state >> 8) & 0x3F)));
            raw.push_back(static_cast<char>(state >> 16));
        }
    }
    return raw;
}

}  // namespace

PngSize png_size_of(OutputSize size) {
    // 1200 × 1200 RGB is 4 321 200 bytes before the chunks: past 4 MiB.
    return size == OutputSize::Small ? PngSize{40, 32} : PngSize{1200, 1200};
}

std::string seeded_png(OutputSize size, std::uint64_t seed) {
    const PngSize dimensions = png_size_of(size);
    std::string header;
    put_u32(header, dimensions.width);
    put_u32(header, dimensions.height);
    header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace

    std::string out("\x89PNG\r\n\x1a\n", 8);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT",
              compressed(pixels(dimensions, seed),
                         size == OutputSize::Small ? Z_BEST_COMPRESSION : Z_NO_COMPRESSION));
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace tolvane::standins::comfyui
