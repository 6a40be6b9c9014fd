#pragma once
// The canvas, steps, guidance and seed of an asset reference render.
//
// resolve_reference_render_params: the explicit size (the starred source's,
// when one is sent) or the input's width and height (768 x 512 by default);
// each side must be a multiple of 16 within 16..REFERENCE_MAX_SIDE, else
// InvalidInput "dimensions {}×{} are not Flux-compatible (must be multiples
// of 16, between 16 and 2048)". Guidance defaults to 1.0 and is clamped to
// 0..20, a non-finite one is InvalidInput "guidance_scale must be a finite
// number"; steps default to 8 and are clamped to 1..50.
//
// resolve_reference_seed: the explicit seed; else the starred source's seed
// when the render is not made on ComfyUI (a cloud render of the same seed
// stays close to its source); else random_seed.
//
// Pure apart from the random seed; any thread.

#include <cstdint>
#include <optional>

#include "infra/result.hpp"
#include "storyboard/reference_image_records.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

struct ReferenceRenderParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t steps = 0;
    float guidance = 0;
};

Result<ReferenceRenderParams> resolve_reference_render_params(
    const storyboard::GenerateAssetReferenceInput& input,
    std::optional<tolvane::vips_image::ImageSize> explicit_size);

enum class RenderRoute { ComfyUi, Cloud };

std::int64_t resolve_reference_seed(std::optional<std::int64_t> explicit_seed,
                                    std::optional<std::int64_t> inherited_seed, RenderRoute route);

}  // namespace tolvane::imagegen
