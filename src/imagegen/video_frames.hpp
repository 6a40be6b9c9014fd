#pragma once
// The length of a clip: the requested seconds turned into a frame count on
// the video model's grid (17k + 5 frames at 24 fps) and the duration that
// count really lasts. Pure; any thread.

#include <cstdint>
#include <optional>

namespace tolvane::imagegen {

inline constexpr std::int32_t VIDEO_FPS = 24;

struct VideoLength {
    std::int32_t frames = 0;
    double duration_secs = 0.0;
};

// Absent asks for 5 s and NaN for 120 frames; other requests are clamped to
// 0.2 … 15 s; the count is rounded up onto the grid, so the clip may run up
// to 16 frames longer than asked.
VideoLength video_length(std::optional<double> requested_secs);

}  // namespace tolvane::imagegen
