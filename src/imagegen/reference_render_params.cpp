/*
 * Settles what a render is asked for before it starts. A canvas side that breaks the rule is
 * refused, while steps and guidance out of range are pulled to the nearest limit.
 */
#include "imagegen/reference_render_params.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "imagegen/random_seed.hpp"
#include "imagegen/reference_size.hpp"

namespace tolvane::imagegen {

namespace {

constexpr vips_image::ImageSize DEFAULT_SIZE{768, 512};
constexpr float DEFAULT_GUIDANCE = 1.0F;
constexpr float MAX_GUIDANCE = 20.0F;
constexpr std::uint32_t DEFAULT_STEPS = 8;
constexpr std::uint32_t MAX_STEPS = 50;

// The lower bound is needed besides the modulo, since 0 is a multiple of 16 too.
bool model_side(std::uint32_t side) {
    return side % 16 == 0 && side >= 16 && side <= REFERENCE_MAX_SIDE;
}

}  // namespace

Result<ReferenceRenderParams> resolve_reference_render_params(
    const storyboard::GenerateAssetReferenceInput& input,
    std::optional<vips_image::ImageSize> explicit_size) {
    // An explicit size replaces both sides. Otherwise each side falls back on its own, so an input
    // with only width 1024 gives 1024 x 512.
    const vips_image::ImageSize size = explicit_size.value_or(vips_image::ImageSize{
        input.width.value_or(DEFAULT_SIZE.width), input.height.value_or(DEFAULT_SIZE.height)});
    if (!model_side(size.width) || !model_side(size.height)) {
        return std::unexpected(AppError::invalid_input(fmt::format(
            "dimensions {}×{} are not Flux-compatible (must be multiples of 16, between 16 and {})",
            size.width, size.height, REFERENCE_MAX_SIDE)));
    }
    const float guidance = input.guidance_scale.value_or(DEFAULT_GUIDANCE);
    // Checked before the clamp, which would let NaN through, as it compares false with both
    // limits, and would turn infinity into 20.
    if (!std::isfinite(guidance))
        return std::unexpected(AppError::invalid_input("guidance_scale must be a finite number"));
    // 0 steps become 1 and 80 become 50; a guidance of -3 becomes 0.
    return ReferenceRenderParams{
        .width = size.width,
        .height = size.height,
        .steps = std::clamp(input.num_steps.value_or(DEFAULT_STEPS), std::uint32_t{1}, MAX_STEPS),
        .guidance = std::clamp(guidance, 0.0F, MAX_GUIDANCE),
    };
}

std::int64_t resolve_reference_seed(std::optional<std::int64_t> explicit_seed,
                                    std::optional<std::int64_t> inherited_seed, RenderRoute route) {
    // Presence decides, not the value, so an explicit seed of 0 is kept on either route.
    if (explicit_seed) return *explicit_seed;
    if (inherited_seed && route != RenderRoute::ComfyUi) return *inherited_seed;
    return random_seed();
}

}  // namespace tolvane::imagegen
