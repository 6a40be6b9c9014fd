#pragma once
// The figure-count re-roll loop of both image runs: each successful render is
// written where the kept image will live and counted against the run's plan;
// a mismatch renders again with a fresh seed, at most MAX_REROLLS times.
// Every counted attempt goes to the prompt log. When every attempt
// mismatched, the last image is kept anyway, the exhausted record is logged
// and the interface gets one "figcount-gate-notice". The gate fails open:
// counting problems are error verdicts that keep the render, never a failure
// of the run.
//
// The row's seed_used always names the seed of the image that will be kept:
// store_seed is called before each re-render and again with the previous
// seed after a failed one.
//
// Threads: the generation's own task; blocks while rendering and counting
// (the count itself runs on the blocking pool).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "imagegen_figcount/advisory.hpp"
#include "imagegen_figcount/gate.hpp"
#include "imagegen_figcount/gate_notice.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen {

struct GenerationServices;

inline constexpr std::uint32_t MAX_REROLLS = 2;

// One render with the given seed: the image bytes or the failure (a refusal
// keeps its kind and record).
using RenderAttempt = std::function<KindedResult<std::string>(std::uint64_t seed)>;

struct GateRun {
    std::string project_id;
    std::string generation_id;
    std::variant<figcount::ShotRender, figcount::ReferenceRender> target;
    // Shots: the compiled band in percent of the image height; references: none.
    std::optional<std::pair<float, float>> height_band;
    // Where the kept image will live; each successful attempt overwrites it.
    std::filesystem::path stored_file;
    // Rewrites the row's seed_used; its failures are the caller's to ignore.
    std::function<void(std::uint64_t seed)> store_seed;  // required
    figcount::GatePlan plan;
};

struct KeptRender {
    std::string bytes;
    std::uint64_t seed = 0;
};

// The attempt loop on the services' figure gate, the detector models of the
// application directory and the services' clock and blocking pool. Error:
// only attempt 1's render failure, as it came (nothing is logged then).
KindedResult<KeptRender> gate_and_reroll(GenerationServices& services, const GateRun& run,
                                         std::uint64_t first_seed, const RenderAttempt& render);

// Judges the stored render against the plan; never fails.
using CountStoredRender = std::function<figcount::GateOutcome(const std::filesystem::path& image,
                                                              const figcount::GatePlan& plan)>;

// The same loop over any count (the one above passes count_with_timeout).
KindedResult<KeptRender> gate_and_reroll(const GateRun& run, std::uint64_t first_seed,
                                         const RenderAttempt& render,
                                         const CountStoredRender& count);

// The advisory count after a kept shot still, on the services' figure gate in
// the background; its outcome goes to log_gate_advisory. A Skip plan starts
// nothing. The request's band is in whole percents already.
void start_advisory_count(GenerationServices& services, figcount::AdvisoryRequest request);

// The advisory record, attempt 1: "advisory" with the count for a pass or a
// mismatch, "advisory_error" with the message for an error, nothing for a skip.
void log_gate_advisory(const figcount::AdvisoryRequest& request,
                       const figcount::GateOutcome& outcome);

}  // namespace tolvane::imagegen
