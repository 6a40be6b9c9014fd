/*
 * Computes the moment a pair changes images, bounded so that both stay visible.
 */
#include "export_video/pair_switch.hpp"

#include <algorithm>
#include <cmath>

namespace tolvane::export_::video {

std::optional<double> pair_switch_time(std::optional<double> end_switch_secs,
                                       std::optional<double> end_switch_ratio, std::uint32_t fps,
                                       double hold_secs) {
    // NaN fails every ordered comparison, so the length test below would let it through.
    if (std::isnan(hold_secs)) return std::nullopt;
    const double two_frames = 2.0 / fps;
    if (hold_secs < 2 * two_frames) return std::nullopt;
    double at = 0;
    if (end_switch_secs && *end_switch_secs > 0 && std::isfinite(*end_switch_secs)) {
        // At 25 fps two frames are 0.08 s: on a 4 s hold, a wished 10 s ends at 3.92 and no wish
        // at 2.0.
        at = std::max(two_frames, *end_switch_secs);
    } else {
        double ratio = 0.5;
        if (end_switch_ratio && std::isfinite(*end_switch_ratio)) ratio = *end_switch_ratio;
        at = std::max(two_frames, hold_secs * std::clamp(ratio, 0.05, 0.95));
    }
    return std::min(at, hold_secs - two_frames);
}

}  // namespace tolvane::export_::video
