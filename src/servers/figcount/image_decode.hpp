#pragma once
// The one wrapper of libvips: an image file decoded to 8-bit RGB. The decoder
// is the one the file name's extension names (any case): png, jpg/jpeg, webp,
// tif/tiff, gif, avif/heic/heif, exr. The header is read first, and an image
// of more than MAX_DECODED_PIXELS is refused before any pixel is decoded, so a
// small file cannot unpack into a huge buffer. The orientation tag is applied
// (a quarter turn swaps width and height); alpha is dropped, grey and other
// colour spaces become sRGB.
//
// Errors: an ImageFailure with the path and the codec's or file system's
// message. Blocking; for the blocking pool. Threads: any.

#include <cstdint>
#include <expected>
#include <filesystem>

#include "servers/figcount/fig_count_error.hpp"
#include "servers/figcount/rgb_image.hpp"

namespace tolvane::figcount {

inline constexpr std::uint64_t MAX_DECODED_PIXELS = 64ULL * 1024 * 1024;

std::expected<RgbImage, FigCountError> decode_rgb(const std::filesystem::path& image);

}  // namespace tolvane::figcount
