#pragma once
// The loaded detector ensemble: one ONNX Runtime session per model file, in
// table order (the position is the detector id), and the counting of the
// figures in one RGB image with all of them.
//
// Errors: FigCountError, never retried here. Threads: load and count block
// (run them on the blocking pool); count needs exclusive use of the ensemble
// for the call, which its owner guarantees. The library keeps no state
// outside the value and writes no log lines.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "figcount_detector/fig_count_error.hpp"
#include "figcount_detector/models.hpp"
#include "figcount_detector/params.hpp"
#include "figcount_detector/preprocess.hpp"
#include "figcount_detector/verdict.hpp"
#include "onnx_runtime/onnx_runtime.hpp"
#include "vips_image/rgb_image.hpp"

namespace tolvane::figcount {

struct DetectorSession {
    ort::Session session;
    std::uint8_t detector = 0;
};

class FigCount {
public:
    // For each model in order: ModelMissing when its file cannot be opened,
    // DigestMismatch when its SHA-256 is not the pinned one, RuntimeFailure
    // "session builder" or "loading {path}" when the runtime refuses it. The
    // first failure ends the load and keeps nothing. Sizes are not checked here.
    static std::expected<FigCount, FigCountError> load(const std::filesystem::path& models_dir,
                                                       ModelTable models = MODELS);

    // Every detector on the image and, with `mirror_pass`, on its mirror; the
    // first failing pass ends the count with its error.
    std::expected<FigCountResult, FigCountError> count(const vips_image::RgbImage& image) const;

    const FigCountParams& params() const { return m_params; }
    const std::vector<DetectorSession>& sessions() const { return m_sessions; }

private:
    explicit FigCount(std::vector<DetectorSession> sessions) : m_sessions(std::move(sessions)) {}

    std::vector<DetectorSession> m_sessions;
    FigCountParams m_params;
};

// One detector pass: the person boxes the session finds in the (mirrored)
// image, after the score cut and suppression, in image coordinates. The
// input tensor, the run and each output's type, shape and length are checked
// in that order.
std::expected<std::vector<Detection>, FigCountError> detect_pass(const DetectorSession& entry,
                                                                 const vips_image::RgbImage& image,
                                                                 Orientation orientation,
                                                                 double min_score);
// The same on an input already prepared by preprocess() for `orientation`;
// the runtime reads it in place.
std::expected<std::vector<Detection>, FigCountError> detect_pass(const DetectorSession& entry,
                                                                 const vips_image::RgbImage& image,
                                                                 std::span<float> input,
                                                                 Orientation orientation,
                                                                 double min_score);

}  // namespace tolvane::figcount
