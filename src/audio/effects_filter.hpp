#pragma once
// The ffmpeg filter graph of the narration effects: resampling to 44.1 kHz
// mono float, highpass and presence boost, an optional convolution reverb
// with the impulse response as the second input, tempo, silence trimming, and
// the pass's own tail (the peak measurement, or the gain and the fades).
//
// Errors: none; pure text work. Threads: any.

#include <optional>
#include <string>
#include <string_view>

#include "audio/effects_config.hpp"

namespace tolvane::audio {

enum class Reverb { Dry, Convolved };

// The measure pass's tail: ffmpeg reports the peak as "max_volume: {dB} dB".
inline constexpr std::string_view MEASURE_TAIL = "volumedetect";

// A whole number as an integer ("3", "-1"), anything else with at most four
// decimals and no trailing zeros ("0.12", "6.5").
std::string format_filter_number(double value);

// The apply pass's tail: the gain, when one applies, then a 30 ms fade-in and
// an 80 ms fade-out (the reversed signal faded in).
std::string apply_tail(std::optional<double> gain_db);

std::string build_effects_filter(const EffectsConfig& config, Reverb reverb, std::string_view tail);

}  // namespace tolvane::audio
