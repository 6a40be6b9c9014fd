#pragma once
// A clip's poster: its first video frame as a JPEG, written by the ffmpeg
// sidecar (imagegen/ffmpeg_sidecar.hpp).
//
// extract_poster_frame runs `ffmpeg` with
// -y -loglevel error -i <clip> -map 0:v:0 -frames:v 1 -q:v 3 <poster>
// and waits for it.
// Errors (one text): those of run_ffmpeg_sidecar; "ffmpeg exited with status
// {n}: {error output}" and "ffmpeg ended without a status (signal {n}): {error
// output}", the error output cut to its last FFMPEG_ERROR_TAIL bytes.
// Success does not promise the poster exists; the caller checks.
//
// Blocking (a child process): for the blocking pool. Threads: any.

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::imagegen {

TextResult<void> extract_poster_frame(const std::filesystem::path& ffmpeg,
                                      const std::filesystem::path& clip,
                                      const std::filesystem::path& poster);

}  // namespace tolvane::imagegen
