#pragma once
// The size the cloud service is asked for, from the canvas a run wants:
// "1536x1024" when width ÷ height is at least 1.2, "1024x1536" when it is at
// most 0.83, else "1024x1024" (a height of 0 counts as 1; the ratio is taken
// in single precision, so exactly 1.2 is landscape and exactly 0.83 portrait).
//
// Errors: none. Threads: any.

#include <cstdint>
#include <string_view>

namespace tolvane::imagegen::cloud {

std::string_view cloud_image_size(std::uint32_t width, std::uint32_t height);

}  // namespace tolvane::imagegen::cloud
