// Which count a generation asks for: the order of the checks decides the
// reason, and the staged close framings expect the visible cast.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imagegen/gate_plans.hpp"

namespace tolvane::imagegen {
namespace {

using figcount::GatePlan;

// Flattens a plan to one string, so that a table row can state either outcome and a failure prints
// both sides readably: a PlanExpect of 4 gives "expect 4". Whatever is not a PlanSkip is read as a
// PlanExpect, so a third alternative would make std::get throw std::bad_variant_access.
std::string plan_text(const GatePlan& plan) {
    if (const auto* skip = std::get_if<figcount::PlanSkip>(&plan)) return "skip " + skip->reason;
    return "expect " + std::to_string(std::get<figcount::PlanExpect>(plan).expected);
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct PlanCase {
    std::string name;
    // A callable rather than a finished plan: the gate then runs inside its own test, not while
    // the table is built, and gates with different parameter lists fit the same row type.
    std::function<GatePlan()> plan;
    std::string expected;
};

class Plans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plans, FollowTheirChecksInOrder) {
    EXPECT_EQ(plan_text(GetParam().plan()), GetParam().expected);
}

// Where several checks would refuse, the expected reason shows which one wins: shot_switched_off
// also lacks models and has an unsuitable framing and cast, yet reports "disabled". Limits are
// pinned from both sides: a shot cast of 4 is expected, 5 is skipped. For "pov" one is taken off
// first, so 5 gives 4 and passes, 6 gives 5 and is skipped, 1 gives 0, and 0 stays 0 instead of
// going negative. Too large a cast reads "cast_over_4" from the shot gate but
// "framing_not_staged_close" from the advisory one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plans,
    ::testing::Values(
        // The switch is checked before the models, the models before the framing.
        PlanCase{"shot_switched_off", [] { return shot_gate_plan(false, false, "pov", 9); },
                 "skip disabled"},
        PlanCase{"shot_models_missing",
                 [] { return shot_gate_plan(true, false, "wide_establishing", 2); },
                 "skip models_missing"},
        PlanCase{"shot_close_single", [] { return shot_gate_plan(true, true, "close_single", 2); },
                 "skip framing_not_wide"},
        PlanCase{"shot_framing_is_exact",
                 [] { return shot_gate_plan(true, true, "Wide_Establishing", 2); },
                 "skip framing_not_wide"},
        PlanCase{"shot_cast_of_five",
                 [] { return shot_gate_plan(true, true, "wide_establishing", 5); },
                 "skip cast_over_4"},
        PlanCase{"shot_cast_of_four",
                 [] { return shot_gate_plan(true, true, "wide_establishing", 4); }, "expect 4"},
        PlanCase{"shot_empty_plate",
                 [] { return shot_gate_plan(true, true, "wide_establishing", 0); }, "expect 0"},
        PlanCase{"advisory_switched_off",
                 [] { return advisory_gate_plan(false, true, "close_single", 2); },
                 "skip disabled"},
        PlanCase{"advisory_models_missing",
                 [] { return advisory_gate_plan(true, false, "close_single", 2); },
                 "skip models_missing"},
        PlanCase{"advisory_close_single",
                 [] { return advisory_gate_plan(true, true, "close_single", 2); }, "expect 2"},
        PlanCase{"advisory_over_shoulder",
                 [] { return advisory_gate_plan(true, true, "over_shoulder", 4); }, "expect 4"},
        PlanCase{"advisory_third_person",
                 [] { return advisory_gate_plan(true, true, "third_person", 1); }, "expect 1"},
        PlanCase{"advisory_close_two_shot_of_five",
                 [] { return advisory_gate_plan(true, true, "close_two_shot", 5); },
                 "skip framing_not_staged_close"},
        // The viewer of a point-of-view shot is off screen.
        PlanCase{"advisory_pov_of_five", [] { return advisory_gate_plan(true, true, "pov", 5); },
                 "expect 4"},
        PlanCase{"advisory_pov_of_six", [] { return advisory_gate_plan(true, true, "pov", 6); },
                 "skip framing_not_staged_close"},
        PlanCase{"advisory_pov_of_one", [] { return advisory_gate_plan(true, true, "pov", 1); },
                 "expect 0"},
        PlanCase{"advisory_pov_of_none", [] { return advisory_gate_plan(true, true, "pov", 0); },
                 "expect 0"},
        PlanCase{"advisory_wide_is_the_enforcing_gates",
                 [] { return advisory_gate_plan(true, true, "wide_establishing", 2); },
                 "skip framing_not_staged_close"},
        PlanCase{"asset_switched_off", [] { return asset_gate_plan(false, false, true); },
                 "skip disabled"},
        PlanCase{"asset_models_missing", [] { return asset_gate_plan(true, false, true); },
                 "skip models_missing"},
        PlanCase{"asset_location_plate", [] { return asset_gate_plan(true, true, true); },
                 "expect 0"},
        PlanCase{"asset_character_sheet", [] { return asset_gate_plan(true, true, false); },
                 "skip not_a_location_plate"}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace tolvane::imagegen
