#pragma once
// The tuning of a count. The loaded ensemble always holds the defaults: they
// belong to the pinned detector exports, so nothing in the system changes them.

#include <cstdint>

namespace tolvane::figcount {

struct FigCountParams {
    // Boxes scoring below it are dropped inside each detector pass.
    double min_score = 0.1;
    // Only a cluster at least this strong may fix the ground line.
    double anchor_min_peak = 0.3;
    // Distinct detectors a non-anchor cluster needs to be counted.
    std::uint64_t min_detectors = 1;
    // A box joins a cluster when intersection over the smaller area exceeds this.
    double cluster_overlap = 0.4;
    // The limits below are in anchor heights.
    double max_bottom_offset = 0.4;
    double min_height_ratio = 0.35;
    double max_height_ratio = 2.0;
    double max_centre_offset = 6.0;
    // Horizontal overlap, as a fraction of the narrower width, that makes a
    // ground-line candidate a duplicate of a kept one.
    double dedupe_overlap = 0.45;
    // Every detector also runs on the mirrored image.
    bool mirror_pass = true;
};

}  // namespace tolvane::figcount
