#pragma once
// The one wrapper of libvips: an image file decoded to 8-bit RGB. The decoder
// is the one the file name's extension names (any case): png, jpg/jpeg, webp,
// tif/tiff, gif, avif/heic/heif, exr. The header is read first, and an image
// of more than MAX_DECODED_PIXELS is refused before any pixel is decoded, so a
// small file cannot unpack into a huge buffer. The orientation tag is applied
// (a quarter turn swaps width and height); alpha is dropped, grey and other
// colour spaces become sRGB.
//
// Errors: a Decode ImageWorkError with the codec's or file system's message.
// Blocking; for the blocking pool. Threads: any.
//
// It also makes the square JPEG thumbnails of encoded images and the resized
// PNG copies of image files, since this is the one place that speaks to libvips.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vips_image/rgb_image.hpp"

namespace tolvane::vips_image {

inline constexpr std::uint64_t MAX_DECODED_PIXELS = 64ULL * 1024 * 1024;

// A failure of the decoding, thumbnail or PNG work, with the stage it happened in.
struct ImageWorkError {
    enum class Stage { Decode, Encode };
    Stage stage;
    // The codec's words, without a trailing newline.
    std::string message;
};

std::expected<RgbImage, ImageWorkError> decode_rgb_pixels(const std::filesystem::path& image);

// The centre square of an encoded image (format read from the bytes), as a
// baseline JPEG of `quality`: the side is the image's shorter side capped at
// `max_side`, scaled to cover the square with Lanczos3, 8-bit sRGB, no alpha,
// no metadata. More than MAX_DECODED_PIXELS is refused from the header as a
// Decode error. Blocking; for the blocking pool. Threads: any.
std::expected<std::vector<std::uint8_t>, ImageWorkError> square_jpeg_thumbnail(
    std::span<const std::uint8_t> encoded, std::uint32_t max_side, int quality);

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The pixel size of an image file from its header alone (decoder by
// extension, as decode_rgb). A missing or unreadable file, an unknown
// extension, a damaged header or more than MAX_DECODED_PIXELS is a Decode
// error. Blocking; for the blocking pool. Threads: any.
std::expected<ImageSize, ImageWorkError> read_image_size(const std::filesystem::path& image);

// The image file (decoder by extension) as an 8-bit sRGB PNG of exactly
// `size`, alpha kept: resized with Lanczos3 (each side scaled on its own) when
// `size` is not the image's own, re-encoded unchanged otherwise. No metadata
// is carried over. The header is checked as in read_image_size before any
// pixel is decoded; those failures and damaged pixel data are Decode errors,
// a failed PNG encoding (or a resize that missed the size) an Encode error.
// Blocking; for the blocking pool. Threads: any.
std::expected<std::vector<std::uint8_t>, ImageWorkError> png_of_size(
    const std::filesystem::path& image, ImageSize size);

}  // namespace tolvane::vips_image
