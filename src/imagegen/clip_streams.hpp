#pragma once
// What a stored clip holds, as the ffmpeg sidecar reads it: the size of its
// first video stream, its frame count and length, and whether it has an audio
// stream at all. The row of a clip records these rather than what the render
// asked for.
//
// probe_clip_streams runs `ffmpeg -hide_banner -nostdin -i <clip> -map 0:v:0
// -c copy -f null -`: ffmpeg describes its input, then copies the first video
// stream to nowhere and counts its frames. It reads the stream lines and the
// last count ffmpeg prints.
// Errors, by cause, each with a text for the log:
// - Unread: those of run_ffmpeg_sidecar; "ffmpeg ended without counting the
//   clip's frames: {last line of its error output}";
// - NoVideoStream: "ffmpeg found no video stream in the clip: {last line}",
//   also when the stream has no frame (a file that is no media at all, or
//   sound only);
// - SingleFrame: "the clip's video stream is a single frame ({codec})", a
//   picture saved under a clip's name.
//
// Blocking (a child process): for the blocking pool. Threads: any.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::imagegen {

struct ClipStreams {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool has_audio = false;
    std::int32_t frames = 0;
    // The frames at the stream's own rate; none where ffmpeg names no rate.
    std::optional<double> duration_secs;
};

enum class ClipProbeCause { Unread, NoVideoStream, SingleFrame };

struct ClipProbeError {
    ClipProbeCause cause = ClipProbeCause::Unread;
    std::string text;
};

std::expected<ClipStreams, ClipProbeError> probe_clip_streams(const std::filesystem::path& ffmpeg,
                                                              const std::filesystem::path& clip);

}  // namespace tolvane::imagegen
