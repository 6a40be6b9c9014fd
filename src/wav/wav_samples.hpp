#pragma once
// The samples of a WAV file's data chunk, decoded to floats, and their mix
// down to one channel. Threads: any.

#include <cstdint>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "wav/wav_layout.hpp"

namespace tolvane::wav {

// The interleaved samples of the data chunk that `layout` (read from `bytes`)
// declares: integer PCM of 8, 16, 24 or 32 bits centred (8-bit data is stored
// offset by 128) and divided by 2^(bits - 1), 32-bit IEEE floats unchanged.
// Errors, with nothing returned in part: "unsupported sample width: {} bits
// of {PCM|float}" when the chunk declares samples of any other width, else
// "data chunk ends early: {} of its {} bytes present" when the bytes hold
// fewer samples than declared.
TextResult<std::vector<float>> read_wav_samples(std::string_view bytes, const WavLayout& layout);

// Averages each complete frame of `channels` samples into one, in place; a
// trailing partial frame is dropped.
void mix_to_mono(std::vector<float>& samples, std::uint16_t channels);

}  // namespace tolvane::wav
