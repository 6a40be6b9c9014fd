#pragma once
// Stills of differing size or format brought to the export size: when any
// still's PNG header differs from the first's, every still is scaled to fit
// the frame, centred on black, as 8-bit RGB ("norm_NNNN.png" in the work
// folder) and the list points at the copies; a note says how many. Stills
// that agree are left alone, with no event and no note.
//
// Errors: InternalError "couldn't match a still's size for export ({name})"
// when a conversion fails or leaves no file; the sidecar's lookup and start
// failures (see tolvane::audio::run_ffmpeg).
// Threads: the run's task (the runs and probes go to the blocking pool).

#include <string>
#include <vector>

#include "export_video/run_context.hpp"
#include "export_video/stills.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::video {

Result<void> match_still_sizes(const RunContext& run, std::vector<StillSegment>& stills,
                               std::vector<std::string>& notes);

}  // namespace tolvane::export_::video
