#pragma once
// Reference recordings: the WAV files a voice is cloned from, read as speech
// samples at the engines' rate and refused past the longest reference.

#include <filesystem>
#include <string>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts {

// The longest reference recording, and the sentence that refuses a longer one:
// "Audio is too long ({:.1f}s). Maximum is 15 seconds."
inline constexpr double REFERENCE_MAX_SECONDS = 15.0;
std::string reference_too_long(double seconds);

// A reference recording as TtsSamples at WAV_SAMPLE_RATE: integer PCM of 8,
// 16, 24 or 32 bits or 32-bit IEEE float, any channel count (each complete
// frame averaged into one sample, a trailing partial frame dropped), any
// sample rate (resampled by SincResampler unless it is already 24000 Hz).
//
// Errors, with nothing returned in part:
// - the file cannot be read, is not RIFF/WAVE, or its header is refused
//   (including its sample rate): "failed to open WAV file: {reason}";
// - it declares more than REFERENCE_MAX_SECONDS: reference_too_long's
//   sentence, before any sample is decoded, so the resampled output never
//   exceeds that many seconds at 24000 Hz;
// - a sample cannot be read (the data chunk is shorter than it says, or its
//   sample width is not one of the above): the reason alone;
// - the resampler refuses the rates: "resampler init error: {reason}".
// Threads: any; blocks on the file read and the resampling.
TextResult<TtsSamples> load_wav_mono_24k(const std::filesystem::path& path);

}  // namespace tolvane::local_tts
