#pragma once
// The detectors' input: planar R, then G, then B, each byte / 255 in float32,
// rows from the top; a mirrored input reads each row right to left. No
// resizing, no normalisation: the exports take pixels as they are. Pure; any thread.

#include <vector>

#include "vips_image/rgb_image.hpp"

namespace tolvane::figcount {

enum class Orientation { Plain, Mirrored };

std::vector<float> preprocess(const vips_image::RgbImage& image, Orientation orientation);

}  // namespace tolvane::figcount
