#pragma once
// The storyboard video export from the shots to the finished MP4: options
// resolved, each shot's images looked up, its narration joined into its hold
// time, pairs split, the stills matched in size and encoded with the whole
// soundtrack. Silent degradations become the result's notes; a shot with no
// image on disk is skipped and counted. Progress goes out as
// "video-export-progress", ending with "done" only on success.
//
// Errors: InvalidInput "No shots to export. Add at least one shot with a
// chosen image." (nothing done, no event); IoError when the work folder
// cannot be made; open_storyboard_db's errors; DatabaseError from the image
// lookup; NotFound "None of the selected shots have a rendered image to
// export."; the errors of the conversions, the joins and the encode
// unchanged. The work folder is gone afterwards whatever the outcome, and
// the output keeps what it held unless the export succeeded.
// Threads: an async task; blocking work goes to the sidecar's blocking pool,
// which must not be the calling thread's.

#include "audio/ffmpeg_run.hpp"
#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::video {

Result<ExportStoryboardVideoResult> export_storyboard_video(
    const ExportStoryboardVideoInput& input, const tolvane::audio::FfmpegSidecar& ffmpeg);

}  // namespace tolvane::export_::video
