#pragma once
// From all detections of one image to its counted figures: the ensemble's
// clusters and ground line, the count each detector gives alone, and the
// figure records. Pure; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figcount_detector/cluster.hpp"
#include "figcount_detector/detection.hpp"
#include "figcount_detector/ground_line.hpp"
#include "figcount_detector/params.hpp"

namespace tolvane::figcount {

// One counted figure: the cluster's seed box and peak, rounded for reports.
struct Figure {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double score = 0;
    // Detector names in id order.
    std::vector<std::string> detectors;

    bool operator==(const Figure&) const = default;
};

struct Postprocessed {
    std::vector<Cluster> clusters;
    std::optional<GroundLine> ground_line;
    // Indexed by detector id; 0 for a detector whose own boxes fix no ground line.
    std::array<std::uint64_t, DETECTOR_COUNT> per_detector{};
    // Left to right.
    std::vector<Figure> figures;
};

Postprocessed postprocess(std::span<const Detection> detections, const FigCountParams& params);

}  // namespace tolvane::figcount
