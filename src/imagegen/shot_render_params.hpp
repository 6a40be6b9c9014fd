#pragma once
// The canvas, steps and guidance of a shot still.
//
// resolve_shot_render_params: the input's width and height when both are
// given; else the first reference's size when one is passed (the render
// follows the subject image); else each given side with 1024 x 576 for the
// missing ones. Either side outside 16..4096 is InvalidInput "dimensions
// {}×{} are out of range (16..=4096)". Guidance defaults to 1.0 and is
// clamped to 0..20, a non-finite one is InvalidInput "guidance_scale must be
// a finite number"; steps default to 8 and are clamped to 1..50.
//
// Pure; any thread.

#include <cstdint>
#include <optional>

#include "infra/result.hpp"
#include "storyboard/generation_records.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

struct ShotRenderParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t steps = 0;
    float guidance = 0;
};

Result<ShotRenderParams> resolve_shot_render_params(
    const storyboard::GenerateShotImageInput& input,
    std::optional<tolvane::vips_image::ImageSize> first_reference_size);

}  // namespace tolvane::imagegen
