#pragma once
// Which figure counts a generation asks for, decided once after its row
// exists and before its first render: the enforcing gate of a compiled shot
// still and of a reference render, and the advisory count after a kept shot
// still. The checks run in a fixed order, so the first reason that applies is
// the one logged.
//
// Threads: any; pure.

#include <cstdint>
#include <string_view>

#include "imagegen_figcount/gate.hpp"

namespace tolvane::imagegen {

// Skip "disabled", "models_missing", "framing_not_wide" (anything but
// "wide_establishing") or "cast_over_4"; otherwise expect the cast size.
figcount::GatePlan shot_gate_plan(bool enabled, bool models_installed, std::string_view framing,
                                  std::uint64_t cast_size);

// Skip "disabled" or "models_missing"; for the staged close framings expect
// the cast size ("pov": one fewer, the viewer is off screen, never below 0)
// when that is at most 4; every other case Skip "framing_not_staged_close".
figcount::GatePlan advisory_gate_plan(bool enabled, bool models_installed, std::string_view framing,
                                      std::uint64_t cast_size);

// Skip "disabled" or "models_missing"; a location plate expects nobody, any
// other reference is Skip "not_a_location_plate".
figcount::GatePlan asset_gate_plan(bool enabled, bool models_installed, bool location_plate);

}  // namespace tolvane::imagegen
