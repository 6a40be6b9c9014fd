#pragma once
// The video encoder of an export: the options' codec as given, else the best
// H.264 encoder the sidecar lists ("libopenh264", "libx264"), else "mpeg4",
// which every build of the sidecar has. The choice never fails an export.

#include <string>
#include <string_view>

#include "audio/ffmpeg_run.hpp"
#include "export_video/video_options.hpp"

namespace tolvane::export_::video {

// Some line of the listing names `encoder` as its second word (the first is
// the flags column), so a name that only appears in a description does not count.
bool encoder_listed(std::string_view listing, std::string_view encoder);

// Runs "-hide_banner -encoders" only when the options name no codec; its exit
// status and error output do not matter. Threads: as tolvane::audio::stream_ffmpeg.
std::string pick_video_encoder(const tolvane::audio::FfmpegSidecar& ffmpeg,
                               const ResolvedVideoOptions& options);

}  // namespace tolvane::export_::video
