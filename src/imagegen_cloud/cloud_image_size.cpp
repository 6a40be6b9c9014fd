/*
 * Picks one of three fixed size texts from the canvas's aspect ratio alone.
 */
#include "imagegen_cloud/cloud_image_size.hpp"

#include <algorithm>

namespace tolvane::imagegen::cloud {

std::string_view cloud_image_size(std::uint32_t width, std::uint32_t height) {
    const float ratio =
        static_cast<float>(width) / static_cast<float>(std::max<std::uint32_t>(height, 1));
    // 1920 × 1080 gives about 1.78 and stops here; 1080 × 1920 gives 0.5625 and falls through to
    // the last return.
    if (ratio >= 1.2f) return "1536x1024";
    if (ratio > 0.83f) return "1024x1024";
    return "1024x1536";
}

}  // namespace tolvane::imagegen::cloud
