#pragma once
// Which clusters stand as figures: the strongest cluster fixes a ground line
// (its bottom edge) and a scale (its height); clusters of plausible height,
// feet near that line and not too far sideways count, side-by-side
// duplicates once. Pure; any thread.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "figcount_detector/cluster.hpp"
#include "figcount_detector/params.hpp"

namespace tolvane::figcount {

struct GroundLine {
    // Cluster indices.
    std::size_t anchor = 0;
    // Left to right by left edge.
    std::vector<std::size_t> kept;
};

// Nothing when no cluster reaches `anchor_min_peak`.
std::optional<GroundLine> find_ground_line(std::span<const Cluster> clusters,
                                           const FigCountParams& params);

}  // namespace tolvane::figcount
