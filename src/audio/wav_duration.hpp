#pragma once
// The length of a WAV file held in memory, from its "fmt " and "data" chunks:
// the declared data length over the byte rate, even when the file is shorter.
// Absent for anything that is not a RIFF/WAVE file, a chunk walk that runs
// off the end before both chunks are seen, or a byte rate of zero.

#include <optional>
#include <span>

namespace tolvane::audio {

std::optional<double> wav_duration_secs(std::span<const unsigned char> bytes);

}  // namespace tolvane::audio
