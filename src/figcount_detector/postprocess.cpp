/*
 * Runs clustering and the ground-line search on all detections, then again on each detector's own,
 * and converts the kept clusters into rounded records. Figures follow the order of the ground
 * line's kept list, so they come out left to right.
 */
#include "figcount_detector/postprocess.hpp"

#include <algorithm>
#include <iterator>

#include "figcount_detector/round_to.hpp"

namespace tolvane::figcount {
namespace {

std::uint64_t counted(std::span<const Detection> detections, const FigCountParams& params) {
    const auto clusters = cluster_detections(detections, params);
    const auto line = find_ground_line(clusters, params);
    return line ? line->kept.size() : 0;
}

Figure figure_of(const Cluster& cluster) {
    // Width and height come from the unrounded edges, so x + w can miss the rounded right edge:
    // 0.04 to 10.06 gives x 0.0 and w 10.0, not 10.1.
    Figure figure{.x = round_to(cluster.x1, 1),
                  .y = round_to(cluster.y1, 1),
                  .w = round_to(cluster.x2 - cluster.x1, 1),
                  .h = round_to(cluster.y2 - cluster.y1, 1),
                  .score = round_to(cluster.peak, 3),
                  .detectors = {}};
    // The set is ordered, so names come in id order.
    for (const std::uint8_t id : cluster.detectors) {
        figure.detectors.emplace_back(DETECTOR_NAMES.at(id));
    }
    return figure;
}

}  // namespace

Postprocessed postprocess(std::span<const Detection> detections, const FigCountParams& params) {
    Postprocessed out;
    out.clusters = cluster_detections(detections, params);
    out.ground_line = find_ground_line(out.clusters, params);

    // Clusters are rebuilt from one detector's boxes, not filtered from the ensemble's, so these
    // counts need not add up to or match the ensemble count.
    for (std::size_t id = 0; id < DETECTOR_COUNT; ++id) {
        std::vector<Detection> alone;
        std::ranges::copy_if(detections, std::back_inserter(alone),
                             [id](const Detection& detection) { return detection.detector == id; });
        out.per_detector[id] = counted(alone, params);
    }

    if (out.ground_line) {
        for (const std::size_t index : out.ground_line->kept) {
            out.figures.push_back(figure_of(out.clusters[index]));
        }
    }
    return out;
}

}  // namespace tolvane::figcount
