#include "figcount_detector/decode_rgb.hpp"

#include "vips_image/image_decode.hpp"

namespace tolvane::figcount {

std::expected<vips_image::RgbImage, FigCountError> decode_rgb(const std::filesystem::path& image) {
    auto decoded = vips_image::decode_rgb_pixels(image);
    // The message is copied: moving it out makes g++ 12 take the frame's buffer for the
    // message's inline one and warn of freeing it (free-nonheap-object).
    if (!decoded) return std::unexpected(ImageFailure{image.string(), decoded.error().message});
    return std::move(decoded).value();
}

}  // namespace tolvane::figcount
