#pragma once
// The figure-count gate: whether a freshly written still shows the expected
// number of figures. It owns the process's detector ensemble (loaded on the
// first count that finds the slot empty, then kept; a failed load leaves the
// slot empty so the next count retries) and serialises every count under one
// lock. It fails open: every failure of a count becomes a GateError outcome,
// and the caller keeps the render.
//
// Threads: count_figures blocks and belongs on the blocking pool;
// count_with_timeout is called from an async task and waits, on the injected
// clock, for a count it posts to the blocking pool.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "figcount_detector/fig_count.hpp"
#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::imagegen::figcount {

// What the caller wants checked.
struct PlanExpect {
    std::uint64_t expected = 0;
};
// Nothing is counted; the reason is the caller's and passes through unread.
struct PlanSkip {
    std::string reason;
};
using GatePlan = std::variant<PlanExpect, PlanSkip>;

struct CountedFrame {
    tolvane::figcount::FigCountResult result;
    std::uint32_t image_height = 0;
};

struct GateCount {
    std::uint64_t expected = 0;
    std::uint64_t count = 0;
    double confidence = 0;
    // Each figure's box height as a whole percentage of the image height, left to right.
    std::vector<std::uint32_t> heights;

    bool operator==(const GateCount&) const = default;
};
struct GatePass : GateCount {};
struct GateMismatch : GateCount {};
struct GateSkip {
    std::string reason;
    bool operator==(const GateSkip&) const = default;
};
struct GateError {
    std::string message;
    bool operator==(const GateError&) const = default;
};
using GateOutcome = std::variant<GatePass, GateMismatch, GateSkip, GateError>;

inline constexpr std::chrono::seconds COUNT_LIMIT{30};

class FigureGate {
public:
    // `models` is the table the ensemble is checked against; `clock` times the log lines.
    explicit FigureGate(tolvane::figcount::ModelTable models = tolvane::figcount::MODELS,
                        const Clock& clock = system_clock())
        : m_models(models), m_clock(clock) {}
    FigureGate(const FigureGate&) = delete;
    FigureGate& operator=(const FigureGate&) = delete;

    // Under the gate's lock: loads the ensemble when the slot is empty,
    // decodes the image and counts it. Errors are the library's texts (a
    // missing or altered model, an undecodable image, an inference failure).
    // Blocking.
    TextResult<CountedFrame> count_figures(const std::filesystem::path& models_dir,
                                           const std::filesystem::path& image);

    // The table counts are checked against, so that the question "are the
    // models installed" is asked of the files this gate will load.
    tolvane::figcount::ModelTable models() const { return m_models; }

private:
    tolvane::figcount::ModelTable m_models;
    const Clock& m_clock;
    std::mutex m_lock;
    std::optional<tolvane::figcount::FigCount> m_ensemble;
};

// The one gate of the process, which the generation runs and the advisory counts share.
FigureGate& process_figure_gate();

// Where a count runs and how long it may take.
struct CountContext {
    Executor& blocking;
    const WaitableClock& clock;
    std::chrono::milliseconds limit = COUNT_LIMIT;
};

// Runs `count` on the blocking pool and waits at most `limit` for it, then
// compares with `expected`: GatePass or GateMismatch with the heights, or
// GateError "count did not finish within {}s", "count task did not complete:
// {}" or the count's own text. A count that overruns keeps running; its
// result is dropped.
GateOutcome await_count(const CountContext& context,
                        std::function<TextResult<CountedFrame>()> count, std::uint64_t expected);

// The gate as the generation runs call it: a PlanSkip returns at once as
// GateSkip without touching the models or the image; otherwise the gate's
// count_figures under await_count. Never fails.
GateOutcome count_with_timeout(FigureGate& gate, const CountContext& context,
                               std::filesystem::path models_dir, std::filesystem::path image,
                               GatePlan plan);

// Figure box heights as whole percentages of `image_height`, halves away
// from zero, clamped to the unsigned 32-bit range (NaN gives 0); empty when
// the height is 0.
std::vector<std::uint32_t> height_percents(const std::vector<tolvane::figcount::Figure>& figures,
                                           std::uint32_t image_height);

}  // namespace tolvane::imagegen::figcount
