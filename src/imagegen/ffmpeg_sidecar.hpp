#pragma once
// The ffmpeg sidecar program (tolvane-ffmpeg, placed beside the application's
// programs) run to its end with an argument vector, no shell: standard input
// and output closed, its error output's tail kept.
//
// Errors (one text): "ffmpeg sidecar not found: {path}" when the program is
// not an executable file; "could not start ffmpeg: {error}" and "could not
// wait for ffmpeg: {error}". How the program ended is the caller's to read.
//
// Blocking (a child process): for the blocking pool. Threads: any.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "infra/child_process.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen {

// The most of ffmpeg's error output a run keeps.
inline constexpr std::size_t FFMPEG_ERROR_TAIL = 8192;

// tolvane-ffmpeg in the folder of the running program.
std::filesystem::path ffmpeg_sidecar_path();

// Runs `ffmpeg` with `arguments` after its own path; the end's output tail
// has its final line breaks trimmed.
TextResult<ChildEnd> run_ffmpeg_sidecar(const std::filesystem::path& ffmpeg,
                                        std::vector<std::string> arguments);

}  // namespace tolvane::imagegen
