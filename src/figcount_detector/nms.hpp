#pragma once
// Non-maximum suppression of one detector pass, in float32 as the detector
// wrote its boxes. Pure; any thread.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace tolvane::figcount {

// A pass keeps the weaker of two boxes only while their IoU is at most this.
inline constexpr double NMS_IOU = 0.4;

using FloatBox = std::array<float, 4>;  // x1, y1, x2, y2

// The indices kept, best score first (ties in input order). A box is
// suppressed when its IoU with a kept, better one exceeds `iou` once widened
// to double, so an IoU of the float nearest 0.4 suppresses.
std::vector<std::size_t> nms(std::span<const FloatBox> boxes, std::span<const float> scores,
                             double iou);

}  // namespace tolvane::figcount
