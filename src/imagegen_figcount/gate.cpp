/*
 * Counts the figures in a still and judges the number against the expected one. count_with_timeout
 * unpacks the plan, await_count posts the count and waits for its result or the deadline, and the
 * posted task runs FigureGate::count_figures, which loads the detector if needed, decodes the
 * image and counts. The result travels back through a handoff that the task and the waiter share.
 */
#include "imagegen_figcount/gate.hpp"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>

#include "figcount_detector/decode_rgb.hpp"
#include "infra/log.hpp"
#include "infra/task.hpp"

namespace tolvane::imagegen::figcount {
namespace {

using tolvane::figcount::FigCount;

std::int64_t elapsed_ms(const Clock& clock, Clock::Instant since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic_now() - since)
        .count();
}

// Where a posted count leaves its result for the waiting caller.
struct CountHandoff {
    std::mutex mutex;
    std::condition_variable_any ready;
    // Three layers: the optional is empty until the task has ended, the outer Result says whether
    // the task itself completed, and the inner one whether the count succeeded.
    std::optional<Result<TextResult<CountedFrame>>> result;
};

}  // namespace

TextResult<CountedFrame> FigureGate::count_figures(const std::filesystem::path& models_dir,
                                                   const std::filesystem::path& image) {
    // Held through loading, decoding and counting, so counts on one gate run one at a time.
    // Waiting here uses up the caller's limit: behind a count that takes 10 more seconds, a 30 s
    // limit leaves about 20.
    const std::lock_guard guard(m_lock);
    // `models_dir` matters only while the slot is empty; once an ensemble is loaded, later calls
    // use it whatever directory they pass.
    if (!m_ensemble) {
        const auto started = m_clock.monotonic_now();
        auto loaded = FigCount::load(models_dir, m_models);
        if (!loaded) return std::unexpected(loaded.error().text());
        log::write(log::Level::Info, "figcount", "figure-count ensemble loaded",
                   {{"elapsed_ms", elapsed_ms(m_clock, started)}});
        m_ensemble.emplace(std::move(*loaded));
    }
    const auto started = m_clock.monotonic_now();
    auto frame = tolvane::figcount::decode_rgb(image);
    if (!frame) return std::unexpected(frame.error().text());
    auto result = m_ensemble->count(*frame);
    if (!result) return std::unexpected(result.error().text());
    log::write(log::Level::Debug, "figcount", "frame counted",
               {{"elapsed_ms", elapsed_ms(m_clock, started)},
                {"count", result->count},
                {"image", image.string()}});
    return CountedFrame{std::move(*result), frame->height};
}

FigureGate& process_figure_gate() {
    static FigureGate gate;
    return gate;
}

std::vector<std::uint32_t> height_percents(const std::vector<tolvane::figcount::Figure>& figures,
                                           std::uint32_t image_height) {
    std::vector<std::uint32_t> heights;
    if (image_height == 0) return heights;
    constexpr double MAX = std::numeric_limits<std::uint32_t>::max();
    for (const auto& figure : figures) {
        // A box 345 high in an image 1080 high gives 31.94, which rounds to 32.
        const double percent = std::round(figure.h / image_height * 100.0);
        // NaN is tested apart because clamping does not remove it, and casting NaN or an
        // out-of-range double to an integer is undefined behaviour.
        heights.push_back(
            std::isnan(percent) ? 0 : static_cast<std::uint32_t>(std::clamp(percent, 0.0, MAX)));
    }
    return heights;
}

GateOutcome await_count(const CountContext& context,
                        std::function<TextResult<CountedFrame>()> count, std::uint64_t expected) {
    // Shared ownership, because after a timeout this function returns while the task may still be
    // running and will write its result here later.
    auto handoff = std::make_shared<CountHandoff>();
    post_task(context.blocking, std::move(count))
        .then_on(context.blocking, [handoff](Result<TextResult<CountedFrame>> ended) {
            {
                // The waiter tests for the result under this same mutex, so the result cannot
                // arrive unnoticed between its test and its sleep.
                const std::lock_guard guard(handoff->mutex);
                handoff->result.emplace(std::move(ended));
            }
            handoff->ready.notify_all();
        });

    // Counted from about the moment of posting, so time the task spends queued in the pool is part
    // of the limit.
    const auto deadline = context.clock.monotonic_now() + context.limit;
    std::unique_lock lock(handoff->mutex);
    if (!context.clock.wait_until(lock, handoff->ready, deadline,
                                  [&] { return handoff->result.has_value(); })) {
        return GateError{
            fmt::format("count did not finish within {}s",
                        std::chrono::duration_cast<std::chrono::seconds>(context.limit).count())};
    }
    Result<TextResult<CountedFrame>> ended = std::move(*handoff->result);
    lock.unlock();
    // The task's own failure is tested first, since the inner result exists only when the outer
    // one holds a value.
    if (!ended) return GateError{"count task did not complete: " + ended.error().display()};
    if (!*ended) return GateError{std::move(*ended).error()};

    const CountedFrame& frame = **ended;
    GateCount counted{.expected = expected,
                      .count = frame.result.count,
                      .confidence = frame.result.confidence,
                      .heights = height_percents(frame.result.figures, frame.image_height)};
    // Only an exact match passes: with 2 expected, both 1 and 3 are mismatches. The confidence is
    // passed along but plays no part in the decision.
    if (counted.count == expected) return GatePass{std::move(counted)};
    return GateMismatch{std::move(counted)};
}

GateOutcome count_with_timeout(FigureGate& gate, const CountContext& context,
                               std::filesystem::path models_dir, std::filesystem::path image,
                               GatePlan plan) {
    // Handled first, so the std::get below always finds a PlanExpect.
    if (auto* skip = std::get_if<PlanSkip>(&plan)) return GateSkip{std::move(skip->reason)};
    const std::uint64_t expected = std::get<PlanExpect>(plan).expected;
    // The paths are moved into the closure because it can outlive this call after a timeout. The
    // gate is captured by reference, so it must outlive the count as well.
    return await_count(
        context,
        [&gate, models_dir = std::move(models_dir), image = std::move(image)] {
            return gate.count_figures(models_dir, image);
        },
        expected);
}

}  // namespace tolvane::imagegen::figcount
