#pragma once
// A waveform summary of a WAV file: the loudest sample of each of up to
// MAX_PEAK_BUCKETS stretches of frames, so the interface draws a waveform
// without ever receiving the samples.
//
// summarize_wav walks the RIFF chunks leniently: a later "fmt " or "data"
// chunk replaces an earlier one, either may come first, and a "data" chunk cut
// short by the end of the file counts with the bytes present. It reads 16-bit
// integer (PCM or extensible tag) and 32-bit float samples in one pass,
// keeping only the peaks. Unusable data gives nothing: no RIFF/WAVE header,
// no format or data, a channel count or rate of 0, another sample layout, or
// less than one frame of data.
//
// read_audio_peaks errors: "Failed to read audio file: {os text}",
// "Unsupported or malformed WAV: {path}".
// Threads: any; blocking file read.

#include <cstdint>
#include <optional>
#include <string_view>

#include "audio/media_records.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

inline constexpr std::uint32_t MAX_PEAK_BUCKETS = 8192;

// `buckets` 0 means one; never more than MAX_PEAK_BUCKETS or the frame count.
std::optional<AudioPeaks> summarize_wav(std::string_view bytes, std::uint32_t buckets);

TextResult<AudioPeaks> read_audio_peaks(std::string_view file_path, std::uint32_t buckets);

}  // namespace tolvane::audio
