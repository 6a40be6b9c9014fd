/*
 * Groups overlapping boxes greedily, visiting them by falling score and testing each against the
 * clusters made so far. Membership is decided against the seed's box alone, so a box that overlaps
 * only a later member does not join through it. Members are indices, meaningful only for the list
 * that was passed in.
 */
#include "figcount_detector/cluster.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tolvane::figcount {
namespace {

// Guards the ratio against boxes of no area.
constexpr double MIN_AREA = 0.000001;

// Dividing by the smaller area lets a box nested in a larger one match: 10x10 inside 100x100 gives
// 100/100 = 1, where intersection over union would give 0.01.
bool covers(const Detection& detection, const Cluster& cluster, double overlap) {
    // fmin and fmax take the other operand when one is NaN.
    const double width = std::fmin(detection.x2, cluster.x2) - std::fmax(detection.x1, cluster.x1);
    const double height = std::fmin(detection.y2, cluster.y2) - std::fmax(detection.y1, cluster.y1);
    // Boxes apart on both axes give two negative extents, whose product would look like a real
    // overlap.
    if (width <= 0 || height <= 0) return false;
    const double detection_area = (detection.x2 - detection.x1) * (detection.y2 - detection.y1);
    const double cluster_area = (cluster.x2 - cluster.x1) * (cluster.y2 - cluster.y1);
    const double ratio =
        width * height / std::fmax(std::fmin(detection_area, cluster_area), MIN_AREA);
    return ratio > overlap;
}

}  // namespace

std::vector<Cluster> cluster_detections(std::span<const Detection> detections,
                                        const FigCountParams& params) {
    std::vector<std::size_t> order(detections.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return detections[a].score > detections[b].score;
    });

    std::vector<Cluster> clusters;
    for (const std::size_t index : order) {
        const Detection& detection = detections[index];
        const auto joined = std::ranges::find_if(clusters, [&](const Cluster& cluster) {
            return covers(detection, cluster, params.cluster_overlap);
        });
        if (joined != clusters.end()) {
            // A set, so a second box from the same detector adds a member but no further detector.
            joined->detectors.insert(detection.detector);
            joined->peak = std::fmax(joined->peak, detection.score);
            joined->members.push_back(index);
            continue;
        }
        clusters.push_back(Cluster{.members = {index},
                                   .x1 = detection.x1,
                                   .y1 = detection.y1,
                                   .x2 = detection.x2,
                                   .y2 = detection.y2,
                                   .peak = detection.score,
                                   .detectors = {detection.detector}});
    }
    return clusters;
}

}  // namespace tolvane::figcount
