#pragma once
// The list the encoder's concat demuxer reads: per still a "file" line and a
// "duration" line (six decimals), then the last still's "file" line once more
// so that its hold is honoured. Paths are absolute (the run passes "-safe" "0");
// an apostrophe is written '\'' inside the quotes. Cannot fail. Threads: any.

#include <span>
#include <string>

#include "export_video/stills.hpp"

namespace tolvane::export_::video {

std::string build_concat_list(std::span<const StillSegment> stills);

}  // namespace tolvane::export_::video
