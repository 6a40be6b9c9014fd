#pragma once
// The encoded time of one line of ffmpeg's "-progress" output: the whole
// microseconds of "out_time_us=" in seconds; none for any other line and for
// a value that is not a signed 64-bit integer ("N/A").
// Cannot fail. Threads: any.

#include <optional>
#include <string_view>

namespace tolvane::export_::video {

std::optional<double> parse_out_time(std::string_view line);

}  // namespace tolvane::export_::video
