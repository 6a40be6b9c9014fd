#pragma once
// The one size rule for images handed to the image models: the long side at
// most REFERENCE_MAX_SIDE (scaled down proportionally), both sides floored to
// multiples of 16. Pure; any thread.

#include <cstdint>
#include <optional>

#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

inline constexpr std::uint32_t REFERENCE_MAX_SIDE = 2048;

// The size an image of width x height is sent or stored at; nothing when a
// side would fall below 16 (the image cannot hold a 16 x 16 canvas).
std::optional<vips_image::ImageSize> fit_reference_size(std::uint32_t width, std::uint32_t height);

}  // namespace tolvane::imagegen
