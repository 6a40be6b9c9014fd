#pragma once
// The peak that ffmpeg's volumedetect reports, and the gain that brings a
// processed peak to -1 dBFS.
//
// Errors: none. Threads: any.

#include <optional>
#include <string_view>

namespace tolvane::audio {

// The number after "max_volume:" on the first line holding it (its first
// word); nullopt when there is no such line or its word is not a number.
std::optional<double> parse_max_volume(std::string_view stderr_text);

// -1 - peak dB for a peak above -91 dB; nullopt for silence.
std::optional<double> normalization_gain(std::optional<double> max_volume_db);

}  // namespace tolvane::audio
