#pragma once
// The ffmpeg sidecar (tolvane-ffmpeg, beside the application's programs) run
// with an argument list: callers put "-nostdin" first. The run itself goes to
// the blocking pool; the caller waits for its end. A streamed run hands each
// line of standard output on as it comes (progress, listings).
//
// Errors (AppError InternalError): "ffmpeg sidecar not found: {e}" when the
// program could not be named, "failed to start ffmpeg: {e}" when it could not
// be started. A non-zero exit is no error: the caller reads `success`.
// Threads: any thread but the blocking pool's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

// The effects' log target; the audio export logs its encoder line under it too.
inline constexpr std::string_view FFMPEG_LOG_TARGET = "studio_lib::audio::ffmpeg";

// The most of ffmpeg's error output a run keeps: its last bytes.
inline constexpr std::size_t FFMPEG_STDERR_LIMIT = 8192;

struct FfmpegSidecar {
    // The program, or why it could not be named.
    TextResult<std::filesystem::path> program;
    Executor& blocking;
};

// tolvane-ffmpeg in the folder of the running program.
FfmpegSidecar ffmpeg_sidecar(Executor& blocking);

struct FfmpegOutput {
    // The error output as UTF-8 (invalid sequences replaced), its last
    // FFMPEG_STDERR_LIMIT bytes from a character boundary, trimmed.
    std::string stderr_text;
    // A normal exit with code 0; an end by a signal is no success, nor is a
    // run that said it had no room to write (out_of_disk), whatever its code.
    bool success = false;
    // How it ended, for messages: the exit code ("1"), or "none" and why.
    std::string status;
    // The system's error for the room ffmpeg said it had not to write:
    // ENOSPC for "No space left on device", EDQUOT for "Disk quota exceeded"
    // in its error output; none when it said neither.
    std::optional<int> out_of_disk;
};

Result<FfmpegOutput> run_ffmpeg(const FfmpegSidecar& ffmpeg, std::vector<std::string> args);

// The InternalError of a run that did not succeed, "{lead}. {stderr_text}",
// named as one a full disk caused when ffmpeg said so (out_of_disk).
AppError failed_run(std::string_view lead, const FfmpegOutput& ended);

// A run that could not write its output for want of room as the file writes
// of this process answer one: the IoError of the system's error ffmpeg named
// (a full disk's), with none of ffmpeg's words; any other run that did not
// succeed as failed_run says.
AppError failed_output(std::string_view lead, const FfmpegOutput& ended);

// The same run with every line of standard output (UTF-8, invalid sequences
// replaced; a line split between reads is joined first) handed to `line` as
// it arrives, on a blocking-pool thread, in order. Errors as run_ffmpeg.
Result<FfmpegOutput> stream_ffmpeg(const FfmpegSidecar& ffmpeg, std::vector<std::string> args,
                                   std::function<void(std::string_view line)> line);

// A path as ffmpeg receives it: absolute and marked as a file ("file:/..."),
// so that a name the interface hands over never reads as an option, a URL or
// another protocol; invalid UTF-8 replaced.
std::string ffmpeg_path_text(const std::filesystem::path& path);

// One input of a run: "-protocol_whitelist", "file", "-i" and the path's
// text. ffmpeg applies the whitelist to the next input only, and to whatever
// that input opens in turn (a playlist's entries), so each input carries its own.
std::vector<std::string> ffmpeg_input_args(const std::filesystem::path& path);

}  // namespace tolvane::audio
