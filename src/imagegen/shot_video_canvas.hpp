#pragma once
// The canvas of a shot clip, shaped like its first frame: the short side 768
// for the final tier and 480 otherwise, the long side kept in proportion on
// a 32-pixel grid and capped at 1344 (the short side then follows). An
// unknown frame (a side of 0) counts as 16:9. Pure; any thread.

#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

vips_image::ImageSize shot_video_canvas(std::uint32_t frame_width, std::uint32_t frame_height,
                                        bool final_tier);

}  // namespace tolvane::imagegen
