/*
 * Picks the clusters that count as figures in three passes over indices into the caller's span.
 * The strongest cluster becomes the anchor, the rest are measured against its height, bottom edge
 * and centre, and the survivors are deduplicated strongest first before being put in left-to-right
 * order.
 */
#include "figcount_detector/ground_line.hpp"

#include <algorithm>
#include <cmath>

namespace tolvane::figcount {
namespace {

double height(const Cluster& cluster) {
    return cluster.y2 - cluster.y1;
}
double width(const Cluster& cluster) {
    return cluster.x2 - cluster.x1;
}
double centre(const Cluster& cluster) {
    return (cluster.x1 + cluster.x2) / 2;
}

std::optional<std::size_t> strongest_anchor(std::span<const Cluster> clusters, double min_peak) {
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        // Written as a negated >= so that a NaN peak is skipped too.
        if (!(clusters[i].peak >= min_peak)) continue;
        // Strictly greater: on equal peaks the earlier cluster stays.
        if (!anchor || clusters[i].peak > clusters[*anchor].peak) anchor = i;
    }
    return anchor;
}

// Detector boxes are finite; should a left edge be NaN, that cluster goes
// last, which keeps the order a strict weak one.
bool left_of(double a, double b) {
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

}  // namespace

std::optional<GroundLine> find_ground_line(std::span<const Cluster> clusters,
                                           const FigCountParams& params) {
    const auto anchor = strongest_anchor(clusters, params.anchor_min_peak);
    if (!anchor) return std::nullopt;
    const Cluster& base = clusters[*anchor];
    const double scale = height(base);
    const double ground = base.y2;
    const double middle = centre(base);

    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const Cluster& cluster = clusters[i];
        const double h = height(cluster);
        // With the default limits, an anchor 100 high with its bottom at 500 admits heights from
        // 35 to 200, bottoms from 460 to 540 and centres up to 600 to either side. The anchor is
        // exempt only from the detector minimum.
        const bool counts =
            params.min_height_ratio * scale <= h && h <= params.max_height_ratio * scale &&
            std::abs(cluster.y2 - ground) <= params.max_bottom_offset * scale &&
            std::abs(centre(cluster) - middle) <= params.max_centre_offset * scale &&
            (i == *anchor || cluster.detectors.size() >= params.min_detectors);
        if (counts) candidates.push_back(i);
    }
    // Strongest first, because the loop below keeps whichever of two overlapping candidates it
    // meets first.
    std::ranges::stable_sort(candidates, [&](std::size_t a, std::size_t b) {
        return clusters[a].peak > clusters[b].peak;
    });

    GroundLine line{.anchor = *anchor, .kept = {}};
    for (const std::size_t candidate : candidates) {
        const Cluster& cluster = clusters[candidate];
        const bool duplicate = std::ranges::any_of(line.kept, [&](std::size_t kept) {
            const Cluster& other = clusters[kept];
            // Negative when the two are apart sideways. Widths 40 and 60 sharing 20 give 20 > 0.45
            // * 40 = 18, a duplicate. Vertical position plays no part.
            const double overlap =
                std::fmin(cluster.x2, other.x2) - std::fmax(cluster.x1, other.x1);
            return overlap > params.dedupe_overlap * std::fmin(width(cluster), width(other));
        });
        if (!duplicate) line.kept.push_back(candidate);
    }
    std::ranges::stable_sort(line.kept, [&](std::size_t a, std::size_t b) {
        return left_of(clusters[a].x1, clusters[b].x1);
    });
    return line;
}

}  // namespace tolvane::figcount
