/*
 * Builds a PNG file in memory from RGB pixels. The rows are laid out with their filter bytes,
 * deflated as one block and wrapped in a chunk with its own length and checksum. Signature,
 * header, data and end chunk must follow in that order.
 */
#include "shared/png_image.hpp"

#include <zlib.h>

#include <string_view>

namespace tolvane::standins {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
    // Most significant byte first, as PNG requires: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    // The length counts the data alone, while the checksum covers type and data, hence the joined
    // copy.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
    put_u32(out, static_cast<std::uint32_t>(
                     crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(typed.size()))));
}

std::string compressed(const std::string& raw, int level) {
    // compressBound gives the worst case; compress2 then overwrites size with the bytes written,
    // and the resize drops the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), level);
    out.resize(size);
    return out;
}

// Each row behind its filter byte 0 (none).
std::string filtered_rows(const RgbImage& image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    std::string raw;
    raw.reserve(image.height * (row + 1));
    for (std::uint32_t y = 0; y < image.height; ++y) {
        raw.push_back('\0');
        raw.append(image.pixels, y * row, row);
    }
    return raw;
}

}  // namespace

std::string encode_png(const RgbImage& image, PngCompression compression) {
    std::string header;
    put_u32(header, image.width);
    put_u32(header, image.height);
    // The explicit length 5 keeps the zero bytes, at which a plain C string would end.
    header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace

    std::string out("\x89PNG\r\n\x1a\n", 8);
    put_chunk(out, "IHDR", header);
    put_chunk(
        out, "IDAT",
        compressed(filtered_rows(image),
                   compression == PngCompression::Best ? Z_BEST_COMPRESSION : Z_NO_COMPRESSION));
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace tolvane::standins
