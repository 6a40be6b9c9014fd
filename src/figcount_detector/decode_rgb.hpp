#pragma once
// An image file as the 8-bit RGB frame a count reads, decoded by the libvips
// wrapper (vips_image/image_decode.hpp: the decoders, the orientation, the
// pixel cap).
//
// Errors: an ImageFailure with the path and the codec's or file system's
// message. Blocking; for the blocking pool. Threads: any.

#include <expected>
#include <filesystem>

#include "figcount_detector/fig_count_error.hpp"
#include "vips_image/rgb_image.hpp"

namespace tolvane::figcount {

std::expected<vips_image::RgbImage, FigCountError> decode_rgb(const std::filesystem::path& image);

}  // namespace tolvane::figcount
