/*
 * Settles the canvas first, then the guidance and steps. An out-of-range canvas is refused, while
 * finite guidance and steps are clamped, so a caller never silently gets another picture shape.
 */
#include "imagegen/shot_render_params.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tolvane::imagegen {

namespace {

constexpr vips_image::ImageSize DEFAULT_SIZE{1024, 576};
constexpr std::uint32_t MIN_SIDE = 16;
constexpr std::uint32_t MAX_SIDE = 4096;
constexpr float DEFAULT_GUIDANCE = 1.0F;
constexpr float MAX_GUIDANCE = 20.0F;
constexpr std::uint32_t DEFAULT_STEPS = 8;
constexpr std::uint32_t MAX_STEPS = 50;

vips_image::ImageSize canvas(const storyboard::GenerateShotImageInput& input,
                             std::optional<vips_image::ImageSize> first_reference_size) {
    if (input.width && input.height) return {*input.width, *input.height};
    // A single given side is ignored when there is a reference: width 800 with a 1200×900
    // reference gives 1200×900, and without one 800×576.
    if (first_reference_size) return *first_reference_size;
    return {input.width.value_or(DEFAULT_SIZE.width), input.height.value_or(DEFAULT_SIZE.height)};
}

bool in_range(std::uint32_t side) {
    return side >= MIN_SIDE && side <= MAX_SIDE;
}

}  // namespace

Result<ShotRenderParams> resolve_shot_render_params(
    const storyboard::GenerateShotImageInput& input,
    std::optional<vips_image::ImageSize> first_reference_size) {
    const vips_image::ImageSize size = canvas(input, first_reference_size);
    // Also covers a size taken from the reference, not just sides the caller gave.
    if (!in_range(size.width) || !in_range(size.height)) {
        return std::unexpected(
            AppError::invalid_input(fmt::format("dimensions {}×{} are out of range ({}..={})",
                                                size.width, size.height, MIN_SIDE, MAX_SIDE)));
    }
    const float guidance = input.guidance_scale.value_or(DEFAULT_GUIDANCE);
    // Must come before the clamp: NaN compares false with both bounds and would pass through it.
    // Infinity is refused too, not cut to the maximum.
    if (!std::isfinite(guidance))
        return std::unexpected(AppError::invalid_input("guidance_scale must be a finite number"));
    // Zero steps become 1 and 80 become 50; a guidance of -3 becomes 0.
    return ShotRenderParams{
        .width = size.width,
        .height = size.height,
        .steps = std::clamp(input.num_steps.value_or(DEFAULT_STEPS), std::uint32_t{1}, MAX_STEPS),
        .guidance = std::clamp(guidance, 0.0F, MAX_GUIDANCE),
    };
}

}  // namespace tolvane::imagegen
