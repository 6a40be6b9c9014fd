#pragma once
// One person box kept by a detector pass, in pixels of the counted image
// (x to the right, y downwards), and the names of the two detectors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvane::figcount {

struct Detection {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double score = 0;
    // The detector's position in the model table: 0 or 1.
    std::uint8_t detector = 0;
};

inline constexpr std::size_t DETECTOR_COUNT = 2;

// Indexed by detector id; the per-detector counts are keyed by these.
inline constexpr std::array<std::string_view, DETECTOR_COUNT> DETECTOR_NAMES{"frcnn", "maskrcnn"};

}  // namespace tolvane::figcount
