#pragma once
// The advisory count: a background count of a kept still of a staged close
// framing, which the enforcing gate does not check. It never re-rolls,
// notifies or changes the generation; its one product is the record that
// `log` writes (the prompt log's advisory entry, which the generation runs
// own). Nobody waits for it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "imagegen_figcount/gate.hpp"

namespace tolvane::imagegen::figcount {

struct AdvisoryRequest {
    std::string project_id;
    std::string generation_id;
    std::string shot_id;
    std::string framing;
    std::filesystem::path models_dir;
    std::filesystem::path image_path;
    GatePlan plan;
    // Whole percents (low, high), logged as "{low}-{high}".
    std::uint32_t band_low = 0;
    std::uint32_t band_high = 0;
};

// Receives the request and its outcome once the count has ended (never for a PlanSkip).
using AdvisoryLog = std::function<void(const AdvisoryRequest&, const GateOutcome&)>;

// A PlanSkip is dropped at once. Otherwise a detached task on `waiting` counts
// through `gate` as count_with_timeout does (same limit, texts and heights)
// and hands the outcome to `log`. Returns without waiting. `gate`, `waiting`
// and the context's executor and clock must outlive the task.
void spawn_advisory_count(AdvisoryRequest request, FigureGate& gate, Executor& waiting,
                          const CountContext& context, AdvisoryLog log);

}  // namespace tolvane::imagegen::figcount
