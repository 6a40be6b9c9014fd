#pragma once
// Merging the detections of one person, from both detectors and both passes,
// into clusters. Pure; any thread.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "figcount_detector/detection.hpp"
#include "figcount_detector/params.hpp"

namespace tolvane::figcount {

struct Cluster {
    // Indices into the detection list; the seed first, then in joining order.
    std::vector<std::size_t> members;
    // The seed's box: the best-scoring member's, never widened by later ones.
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double peak = 0;
    std::set<std::uint8_t> detectors;
};

// Takes the detections best score first (ties in list order); each joins the
// first cluster, in creation order, whose box it covers by more than
// `cluster_overlap` of the smaller of the two areas, or else seeds a new one.
std::vector<Cluster> cluster_detections(std::span<const Detection> detections,
                                        const FigCountParams& params);

}  // namespace tolvane::figcount
