/*
 * Builds the notice about a render whose attempts all missed the expected figure count, and sends
 * it through whichever emitter sits in one process-wide slot. Building touches no shared state;
 * sending depends on the slot, and a failure there ends in a log line, so callers get no result to
 * check.
 */
#include "imagegen_figcount/gate_notice.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <utility>

#include "infra/emitter_slot.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::figcount {
namespace {

// Constructed on the first call, so code that installs or emits during another file's static
// initialisation still finds a live slot.
EmitterSlot<FigcountGateNotice>& installed() {
    static EmitterSlot<FigcountGateNotice> slot;
    return slot;
}

}  // namespace

FigcountGateNotice gate_notice(std::string generation_id,
                               const std::variant<ShotRender, ReferenceRender>& render,
                               std::uint32_t expected,
                               std::span<const std::uint64_t> attempt_counts) {
    FigcountGateNotice notice;
    notice.generation_id = std::move(generation_id);
    if (const auto* shot = std::get_if<ShotRender>(&render)) {
        notice.shot_id = shot->shot_id;
    } else {
        // The variant has two alternatives, so a render that is not a shot is a reference, and one
        // id stays null.
        notice.asset_version_id = std::get<ReferenceRender>(render).asset_version_id;
    }
    notice.expected = expected;
    for (const std::uint64_t count : attempt_counts) {
        notice.attempt_counts.push_back(static_cast<std::uint32_t>(count));
    }
    // Reads the counts copied above, so the loop has to come first. Counts 3 and 1 against an
    // expected 2 read "all 2 attempts (expected 2, saw 3, 1)".
    notice.message = fmt::format(
        "Figure count checks failed on all {} attempts (expected {}, saw {}) \u2014 the kept image "
        "may show the wrong number of characters.",
        notice.attempt_counts.size(), expected, fmt::join(notice.attempt_counts, ", "));
    return notice;
}

void set_gate_notice_emitter(GateNoticeEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_gate_notice(const FigcountGateNotice& notice) {
    const TextResult<void> sent = installed().emit(notice);
    if (!sent) {
        log::write(log::Level::Debug, "figcount", "gate notice dropped",
                   {{"generation_id", notice.generation_id}, {"error", sent.error()}});
    }
}

}  // namespace tolvane::imagegen::figcount
