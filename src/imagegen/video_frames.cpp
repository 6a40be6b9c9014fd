#include "imagegen/video_frames.hpp"

#include <algorithm>
#include <cmath>

namespace tolvane::imagegen {

VideoLength video_length(std::optional<double> requested_secs) {
    const double seconds = requested_secs.value_or(5.0);
    std::int64_t count = 120;
    if (!std::isnan(seconds)) {
        // Clamped first, so the product always fits and the cast cannot overflow.
        count = std::llround(std::clamp(seconds, 0.2, 15.0) * VIDEO_FPS);
        if (count < 6) count = 5;
    }
    const std::int64_t whole = count / 17;
    const std::int64_t rest = count % 17;
    const auto frames = static_cast<std::int32_t>(rest <= 5 ? 17 * whole + 5 : 17 * whole + 22);
    return {frames, frames / static_cast<double>(VIDEO_FPS)};
}

}  // namespace tolvane::imagegen
