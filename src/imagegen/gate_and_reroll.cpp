/*
 * Takes a render through storing, counting and logging, and lets the count's outcome decide
 * whether to go round again. The overload that takes the services only binds the detector count to
 * the loop, which itself works with any count function. Between rounds the loop carries the
 * current seed, the previous render and the counts that mismatched. The advisory path fills its
 * records with the same helper but never renders.
 */
#include "imagegen/gate_and_reroll.hpp"

#include <fmt/format.h>

#include <system_error>
#include <vector>

#include "comfy_workflows/stored_file.hpp"
#include "imagegen/generation_services.hpp"
#include "imagegen/prompt_log.hpp"
#include "imagegen/random_seed.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/io_error.hpp"
#include "infra/overloaded.hpp"

namespace tolvane::imagegen {
namespace {

using figcount::GateError;
using figcount::GateMismatch;
using figcount::GateOutcome;
using figcount::GatePass;
using figcount::GateSkip;

constexpr std::string_view SAVE_FAILURE = "could not save the render for counting: ";

RenderTarget log_target(
    const std::variant<figcount::ShotRender, figcount::ReferenceRender>& target) {
    if (const auto* shot = std::get_if<figcount::ShotRender>(&target)) {
        return {RenderTargetKind::Shot, shot->shot_id};
    }
    // The variant has just two alternatives, so this get cannot throw once the shot test has
    // failed.
    return {RenderTargetKind::AssetReference,
            std::get<figcount::ReferenceRender>(target).asset_version_id};
}

// The verdict and the fields it carries.
void add_outcome(GateAttemptLog& record, const GateOutcome& outcome) {
    // Pass and mismatch carry the same count fields, so one lambda fills both; skip and error set
    // a reason instead and leave the count fields untouched.
    const auto add_count = [&](const figcount::GateCount& gate, GateVerdict verdict) {
        record.verdict = verdict;
        record.expected = gate.expected;
        record.count = gate.count;
        record.confidence = gate.confidence;
        record.heights = gate.heights;
    };
    std::visit(
        Overloaded{
            [&](const GatePass& pass) { add_count(pass, GateVerdict::Pass); },
            [&](const GateMismatch& mismatch) { add_count(mismatch, GateVerdict::Mismatch); },
            [&](const GateSkip& skip) {
                record.verdict = GateVerdict::Skip;
                record.reason = skip.reason;
            },
            [&](const GateError& error) {
                record.verdict = GateVerdict::Error;
                record.reason = error.message;
            },
        },
        outcome);
}

// The loop's record of one attempt; no framing, which only the advisory record names.
GateAttemptLog attempt_record(const GateRun& run, std::uint32_t attempt) {
    GateAttemptLog record;
    record.project_id = run.project_id;
    record.generation_id = run.generation_id;
    record.target = log_target(run.target);
    record.attempt = attempt;
    return record;
}

// No band stays no band in the log, rather than turning into a band of 0 to 0.
std::optional<HeightBand> log_band(const std::optional<std::pair<float, float>>& band) {
    if (!band) return std::nullopt;
    return HeightBand{band->first, band->second};
}

// The render goes where the kept image will live, so the count sees exactly that file.
TextResult<void> store_for_counting(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    // A folder that already exists is no error here, so later attempts pass through unchanged.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return std::unexpected(std::string(SAVE_FAILURE) +
                               IoError::from_error_code(error).message());
    }
    return comfy::store_file(file, bytes, SAVE_FAILURE);
}

// Called once per run at most, when the last allowed attempt mismatched. The notice is built first
// so that the log's summary and the interface show the same message.
void report_exhausted(const GateRun& run, std::uint64_t expected,
                      const std::vector<std::uint64_t>& counts) {
    figcount::FigcountGateNotice notice = figcount::gate_notice(
        run.generation_id, run.target, static_cast<std::uint32_t>(expected), counts);
    log_gate_exhausted(GateExhaustedLog{.project_id = run.project_id,
                                        .generation_id = run.generation_id,
                                        .target = log_target(run.target),
                                        .expected = expected,
                                        .counts = counts,
                                        .summary = notice.message});
    figcount::emit_gate_notice(notice);
}

figcount::CountContext count_context(GenerationServices& services) {
    return {services.runtime.blocking_executor(), services.clock};
}

}  // namespace

KindedResult<KeptRender> gate_and_reroll(GenerationServices& services, const GateRun& run,
                                         std::uint64_t first_seed, const RenderAttempt& render) {
    const std::filesystem::path models = figcount::models_dir(services.places.app_dir);
    const figcount::CountContext context = count_context(services);
    // The lambda captures by reference, which holds because the loop finishes before this function
    // returns.
    return gate_and_reroll(run, first_seed, render,
                           [&](const std::filesystem::path& image, const figcount::GatePlan& plan) {
                               return figcount::count_with_timeout(figure_gate(services), context,
                                                                   models, image, plan);
                           });
}

// Attempts count from 1. With MAX_REROLLS at 2, mismatches on attempts 1 and 2 each draw a new
// seed and one on attempt 3 does not, so a run renders three times at most.
KindedResult<KeptRender> gate_and_reroll(const GateRun& run, std::uint64_t first_seed,
                                         const RenderAttempt& render,
                                         const CountStoredRender& count) {
    std::uint32_t attempt = 1;
    std::uint64_t seed = first_seed;
    std::optional<KeptRender> previous;
    std::vector<std::uint64_t> mismatch_counts;
    for (;;) {
        KindedResult<std::string> rendered = render(seed);
        if (!rendered) {
            // `previous` is set only after a mismatch, so it is empty exactly when attempt 1
            // fails; any later failure falls back to the image already held.
            if (!previous) return std::unexpected(std::move(rendered).error());
            GateAttemptLog record = attempt_record(run, attempt);
            record.verdict = GateVerdict::Error;
            record.reason =
                fmt::format("re-rolled render failed ({}); keeping the previous attempt",
                            rendered.error().message);
            log_gate_attempt(record);
            // The row already names the failed attempt's seed. With seeds 7 then 9, store_seed(9)
            // ran before the second render, so 7 must be put back. The stored file needs no such
            // repair, because a failed render never reaches the store step.
            run.store_seed(previous->seed);
            return std::move(*previous);
        }

        const TextResult<void> stored = store_for_counting(run.stored_file, *rendered);
        // A failed store skips the count, since the file may be absent or hold an earlier attempt.
        // The resulting GateError is not a mismatch, so the loop ends and returns the bytes from
        // memory.
        const GateOutcome outcome =
            stored ? count(run.stored_file, run.plan) : GateOutcome(GateError{stored.error()});
        // Points into `outcome`, which lives until the end of this round, so it is still valid for
        // the exhausted report.
        const auto* mismatch = std::get_if<GateMismatch>(&outcome);
        std::optional<std::uint64_t> reroll_seed;
        if (mismatch != nullptr) {
            mismatch_counts.push_back(mismatch->count);
            // Drawn before the record is logged, so that a mismatch's record can name the seed of
            // the render that follows it. An empty value doubles as the signal to stop.
            if (attempt <= MAX_REROLLS) reroll_seed = static_cast<std::uint64_t>(random_seed());
        }

        GateAttemptLog record = attempt_record(run, attempt);
        add_outcome(record, outcome);
        record.band = log_band(run.height_band);
        record.reroll_seed = reroll_seed;
        log_gate_attempt(record);

        // Reached by a pass, a skip, an error and the final mismatch alike; all of them keep the
        // current image.
        if (!reroll_seed) {
            // A mismatch that does not re-roll ends the last allowed attempt.
            if (mismatch != nullptr) report_exhausted(run, mismatch->expected, mismatch_counts);
            return KeptRender{std::move(*rendered), seed};
        }
        run.store_seed(*reroll_seed);
        // The bytes must be paired with the seed that made them before `seed` is overwritten on
        // the next line.
        previous = KeptRender{std::move(*rendered), seed};
        seed = *reroll_seed;
        ++attempt;
    }
}

void log_gate_advisory(const figcount::AdvisoryRequest& request,
                       const figcount::GateOutcome& outcome) {
    // Checked first so that a skip leaves no record at all.
    if (std::holds_alternative<GateSkip>(outcome)) return;
    GateAttemptLog record;
    record.project_id = request.project_id;
    record.generation_id = request.generation_id;
    record.target = {RenderTargetKind::Shot, request.shot_id};
    record.attempt = 1;
    record.framing = request.framing;
    add_outcome(record, outcome);
    // Has to follow add_outcome, whose verdict it reads. Only the verdict is replaced: the count
    // or the error's reason stays, so a mismatch is still visible from expected and count
    // differing.
    record.verdict =
        record.verdict == GateVerdict::Error ? GateVerdict::AdvisoryError : GateVerdict::Advisory;
    record.band =
        HeightBand{static_cast<double>(request.band_low), static_cast<double>(request.band_high)};
    log_gate_attempt(record);
}

// The request is moved in because the count outlives this call. The task is given the waiting
// executor, while the count context carries the blocking one.
void start_advisory_count(GenerationServices& services, figcount::AdvisoryRequest request) {
    figcount::spawn_advisory_count(std::move(request), figure_gate(services),
                                   services.runtime.waiting_executor(), count_context(services),
                                   log_gate_advisory);
}

}  // namespace tolvane::imagegen
