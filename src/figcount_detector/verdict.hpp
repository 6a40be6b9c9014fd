#pragma once
// The confidence and one-line reason of a count, and the whole answer of a
// count assembled from its detections. Pure; any thread.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "figcount_detector/detection.hpp"
#include "figcount_detector/params.hpp"
#include "figcount_detector/postprocess.hpp"

namespace tolvane::figcount {

struct Verdict {
    // 0.2 without a ground line, 0.85 when the detectors agree, else 0.5.
    double confidence = 0;
    std::string reason;
};

// `per_detector` is indexed by detector id. Agreement compares the detectors
// with each other only, not with `count`.
Verdict verdict(bool has_ground_line, std::uint64_t count,
                std::span<const std::uint64_t> per_detector);

struct FigCountResult {
    std::string reason;
    // Left to right.
    std::vector<Figure> figures;
    // 0 when there is no ground line.
    std::uint64_t count = 0;
    double confidence = 0;
    // "frcnn" and "maskrcnn", each to what its own detections give.
    std::map<std::string, std::uint64_t> per_detector;
};

// What a count answers for the detections of all its passes.
FigCountResult judge_detections(std::span<const Detection> detections,
                                const FigCountParams& params);

}  // namespace tolvane::figcount
