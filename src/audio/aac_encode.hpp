#pragma once
// The audiobook's one encoder run: a joined PCM WAV file, its FFMETADATA1
// chapter and tag file and an optional cover picture, encoded by the ffmpeg
// sidecar into AAC in an MP4 container (the "ipod" muxer, moov atom first).
// Every path goes to ffmpeg absolute and marked as a file, each input behind
// its file-only protocol whitelist.
//
// Errors: the errors of run_ffmpeg unchanged; IoError "No space left on
// device (os error 28)" (or the quota's) when ffmpeg said it had no room to
// write, a full disk's; InternalError "AAC encoding failed. {stderr}" when it
// exits unsuccessfully otherwise.
// Threads: as run_ffmpeg.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/ffmpeg_run.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

struct AacEncodeJob {
    std::filesystem::path wav;
    std::filesystem::path chapters;
    // Attached as the cover picture; passed on unchecked.
    std::optional<std::filesystem::path> cover;
    std::uint32_t bitrate_kbps = 96;
    // Where ffmpeg writes.
    std::filesystem::path output;
};

std::vector<std::string> build_aac_args(const AacEncodeJob& job);

// Logs "tolvane-ffmpeg encode_aac → {destination} ({} kbps, {} chapter(s),
// cover={})" under FFMPEG_LOG_TARGET, then runs the sidecar. `destination` is
// the file the user chose, which `job.output` may stand in for until renamed.
Result<void> encode_aac(const FfmpegSidecar& ffmpeg, const AacEncodeJob& job,
                        const std::filesystem::path& destination, std::size_t chapter_count);

}  // namespace tolvane::audio
