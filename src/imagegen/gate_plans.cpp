/*
 * Turns the gate's switch, the presence of the models and a few facts about the row into a plan:
 * either a number of figures to expect or a named reason to skip. Each planner runs the shared
 * checks first and then its own.
 */
#include "imagegen/gate_plans.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace tolvane::imagegen {
namespace {

using figcount::GatePlan;
using figcount::PlanExpect;
using figcount::PlanSkip;

// The most figures the detectors tell apart reliably.
constexpr std::uint64_t MAX_GATED_CAST = 4;

// The reasons every plan shares, in the order they are checked.
std::optional<GatePlan> switched_off_or_missing(bool enabled, bool models_installed) {
    // A gate that is both off and without models reports "disabled".
    if (!enabled) return PlanSkip{"disabled"};
    if (!models_installed) return PlanSkip{"models_missing"};
    return std::nullopt;
}

}  // namespace

GatePlan shot_gate_plan(bool enabled, bool models_installed, std::string_view framing,
                        std::uint64_t cast_size) {
    if (auto skip = switched_off_or_missing(enabled, models_installed)) return *skip;
    if (framing != "wide_establishing") return PlanSkip{"framing_not_wide"};
    // A cast of 4 is still counted and 5 is skipped; an empty cast passes and expects zero
    // figures.
    if (cast_size > MAX_GATED_CAST) return PlanSkip{"cast_over_4"};
    return PlanExpect{cast_size};
}

GatePlan advisory_gate_plan(bool enabled, bool models_installed, std::string_view framing,
                            std::uint64_t cast_size) {
    if (auto skip = switched_off_or_missing(enabled, models_installed)) return *skip;
    constexpr std::array<std::string_view, 4> STAGED_CLOSE{"third_person", "close_single",
                                                           "over_shoulder", "close_two_shot"};
    // Empty means the framing is not a staged close one, which differs from an expected count of
    // 0.
    std::optional<std::uint64_t> expected;
    if (framing == "pov") {
        // The subtraction is unsigned, so an empty cast would wrap to a huge number without the
        // test. A cast of 5 gives 4 here and is counted, while the same cast in "third_person" is
        // skipped.
        expected = cast_size == 0 ? 0 : cast_size - 1;
    } else if (std::ranges::find(STAGED_CLOSE, framing) != STAGED_CLOSE.end()) {
        expected = cast_size;
    }
    if (expected && *expected <= MAX_GATED_CAST) return PlanExpect{*expected};
    return PlanSkip{"framing_not_staged_close"};
}

GatePlan asset_gate_plan(bool enabled, bool models_installed, bool location_plate) {
    if (auto skip = switched_off_or_missing(enabled, models_installed)) return *skip;
    if (!location_plate) return PlanSkip{"not_a_location_plate"};
    return PlanExpect{0};
}

}  // namespace tolvane::imagegen
