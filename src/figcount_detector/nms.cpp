/*
 * Greedy suppression over an index order sorted by score, so boxes and scores stay where they are.
 * Each box still standing when its turn comes is kept and strikes out the weaker ones that overlap
 * it too much.
 */
#include "figcount_detector/nms.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tolvane::figcount {
namespace {

float area(const FloatBox& box) {
    return (box[2] - box[0]) * (box[3] - box[1]);
}

float iou_of(const FloatBox& a, const FloatBox& b, float area_a, float area_b) {
    // fmaxf and fminf ignore a NaN operand.
    const float width = std::fmax(0.0F, std::fmin(a[2], b[2]) - std::fmax(a[0], b[0]));
    const float height = std::fmax(0.0F, std::fmin(a[3], b[3]) - std::fmax(a[1], b[1]));
    const float intersection = width * height;
    // Two 10 by 10 boxes shifted by 5 share 50 of 150, about 0.33, and both survive a limit of
    // 0.4. Two zero-area boxes give 0/0, a NaN that fails the later comparison and suppresses
    // nothing.
    return intersection / (area_a + area_b - intersection);
}

}  // namespace

// scores must be at least as long as boxes, since it is indexed without a check.
std::vector<std::size_t> nms(std::span<const FloatBox> boxes, std::span<const float> scores,
                             double iou) {
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    std::vector<float> areas(boxes.size());
    std::ranges::transform(boxes, areas.begin(), area);

    std::vector<bool> suppressed(boxes.size(), false);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t best = order[i];
        if (suppressed[best]) continue;
        kept.push_back(best);
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const std::size_t other = order[j];
            if (suppressed[other]) continue;
            const float overlap = iou_of(boxes[best], boxes[other], areas[best], areas[other]);
            if (static_cast<double>(overlap) > iou) suppressed[other] = true;
        }
    }
    return kept;
}

}  // namespace tolvane::figcount
