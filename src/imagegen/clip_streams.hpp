#pragma once
// What a stored clip holds, as the ffmpeg sidecar reads it: the size of its
// first video stream and whether it has an audio stream at all. The row of a
// clip records these rather than what the render asked for.
//
// probe_clip_streams runs `ffmpeg -hide_banner -nostdin -i <clip>` (no output,
// so ffmpeg only describes its input) and reads the stream lines it prints.
// Errors (one text): those of run_ffmpeg_sidecar; "ffmpeg found no video
// stream in the clip: {last line of its error output}".
//
// Blocking (a child process): for the blocking pool. Threads: any.

#include <cstdint>
#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::imagegen {

struct ClipStreams {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool has_audio = false;
};

TextResult<ClipStreams> probe_clip_streams(const std::filesystem::path& ffmpeg,
                                           const std::filesystem::path& clip);

}  // namespace tolvane::imagegen
