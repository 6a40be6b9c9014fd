#pragma once
// Where a start/end pair switches from its start image to its end image,
// in seconds from the start of the shot's hold: the interface's own time when
// it is a positive finite number, else the ratio (0.5 when unusable, kept
// within 0.05 to 0.95) of the hold. Either still keeps at least two frames;
// none when the hold is too short for that (or not a number).
// Cannot fail. Threads: any.

#include <cstdint>
#include <optional>

namespace tolvane::export_::video {

std::optional<double> pair_switch_time(std::optional<double> end_switch_secs,
                                       std::optional<double> end_switch_ratio, std::uint32_t fps,
                                       double hold_secs);

}  // namespace tolvane::export_::video
