#pragma once
// The one form of synthesised speech that both engines hand over: mono 32-bit
// float samples at WAV_SAMPLE_RATE. The nominal range is -1.0 to 1.0; values
// outside it (and NaN) may occur in memory and are only clipped when written.
// An empty list is a valid value; the caller decides whether it is an error.

#include <cstdint>
#include <vector>

namespace tolvane::local_tts {

inline constexpr std::uint32_t WAV_SAMPLE_RATE = 24'000;

using TtsSamples = std::vector<float>;

}  // namespace tolvane::local_tts
