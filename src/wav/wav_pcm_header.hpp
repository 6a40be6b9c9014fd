#pragma once
// The 44-byte header of an integer PCM WAV file: "RIFF", "WAVE", a 16-byte
// "fmt " chunk and the "data" chunk's header, with the samples to follow. The
// one header writer of `encode_wav_pcm16` and of the narration join.
// Threads: any.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvane::wav {

inline constexpr std::size_t WAV_PCM_HEADER_BYTES = 44;

struct WavPcmFormat {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
};

// The RIFF size is data_bytes + 36; the byte rate and block align are worked
// out in the 32 and 16 bits of their fields, wrapping as the fields would, and
// divided by 8 last, so a width that is not whole bytes is stated as it
// comes. The caller keeps data_bytes within 2^32 - 37.
std::array<char, WAV_PCM_HEADER_BYTES> wav_pcm_header(const WavPcmFormat& format,
                                                      std::uint32_t data_bytes);

}  // namespace tolvane::wav
