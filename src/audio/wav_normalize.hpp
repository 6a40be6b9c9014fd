#pragma once
// A WAV file in the narration format, 44.1 kHz mono 16-bit PCM: a copy when
// the input already is one (no ffmpeg run), else one ffmpeg conversion.
//
// Errors: IoError when the copy fails; the errors of run_ffmpeg unchanged;
// InternalError "resample failed. {stderr}" when the conversion fails.
// Threads: as run_ffmpeg.

#include <filesystem>

#include "audio/ffmpeg_run.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

Result<void> normalize_wav_44k(const FfmpegSidecar& ffmpeg, const std::filesystem::path& input,
                               const std::filesystem::path& output);

}  // namespace tolvane::audio
