#pragma once
// A clip's poster: its first video frame as a JPEG, written by the ffmpeg
// sidecar program (tolvane-ffmpeg, placed beside the application's programs).
//
// extract_poster_frame runs `ffmpeg` with an argument vector (no shell):
// -y -loglevel error -i <clip> -map 0:v:0 -frames:v 1 -q:v 3 <poster>,
// standard input and output closed, and waits for it.
// Errors (one text): "ffmpeg sidecar not found: {path}" when the program is
// not an executable file; "could not start ffmpeg: {error}"; "ffmpeg exited
// with status {n}: {error output}" and "ffmpeg ended without a status
// (signal {n}): {error output}", the error output cut to its last 8192 bytes.
// Success does not promise the poster exists; the caller checks.
//
// Blocking (a child process): for the blocking pool. Threads: any.

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::imagegen {

// The most of ffmpeg's error output an error text carries.
inline constexpr std::size_t FFMPEG_ERROR_TAIL = 8192;

// tolvane-ffmpeg in the folder of the running program.
std::filesystem::path ffmpeg_sidecar_path();

TextResult<void> extract_poster_frame(const std::filesystem::path& ffmpeg,
                                      const std::filesystem::path& clip,
                                      const std::filesystem::path& poster);

}  // namespace tolvane::imagegen
