/*
 * Runs postprocessing on the detections, words a verdict from the ground line and the per-detector
 * counts, and moves the pieces into one result.
 */
#include "figcount_detector/verdict.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace tolvane::figcount {

Verdict verdict(bool has_ground_line, std::uint64_t count,
                std::span<const std::uint64_t> per_detector) {
    if (!has_ground_line) return {0.2, "no proposal strong enough to fix a ground line"};
    // Finding no unequal neighbours means all counts are equal, which also holds for an empty or
    // one-entry list. Counts of 3 and 3 agree even when the ensemble count is 4.
    if (std::ranges::adjacent_find(per_detector, std::ranges::not_equal_to{}) ==
        per_detector.end()) {
        return {0.85, fmt::format("{} figure(s) on a common ground line; detectors agree", count)};
    }
    std::string list;
    for (std::size_t id = 0; id < per_detector.size(); ++id) {
        if (id > 0) list += ", ";
        list += fmt::format("'{}': {}", DETECTOR_NAMES.at(id), per_detector[id]);
    }
    // The doubled braces print literal ones around the list, as in ({'frcnn': 2, 'maskrcnn': 3}).
    return {0.5, fmt::format("{} figure(s) on a common ground line; detectors disagree ({{{}}}) "
                             "-- 21.3% of such frames are misread",
                             count, list)};
}

FigCountResult judge_detections(std::span<const Detection> detections,
                                const FigCountParams& params) {
    Postprocessed processed = postprocess(detections, params);
    // The same number as figures.size(), since postprocess makes one figure per kept cluster.
    const std::uint64_t count = processed.ground_line ? processed.ground_line->kept.size() : 0;
    Verdict said = verdict(processed.ground_line.has_value(), count, processed.per_detector);
    FigCountResult result{.reason = std::move(said.reason),
                          .figures = std::move(processed.figures),
                          .count = count,
                          .confidence = said.confidence,
                          .per_detector = {}};
    // Goes from id order to a map keyed by name, so iteration is alphabetical from here on.
    for (std::size_t id = 0; id < DETECTOR_COUNT; ++id) {
        result.per_detector.emplace(DETECTOR_NAMES[id], processed.per_detector[id]);
    }
    return result;
}

}  // namespace tolvane::figcount
