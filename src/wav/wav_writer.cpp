/*
 * Encodes float samples as a complete mono WAV file in memory: it checks the count, sizes the
 * string once, copies in the header from wav_pcm_header and then writes two bytes per sample
 * behind it.
 */
#include "wav/wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "wav/wav_pcm_header.hpp"

namespace tolvane::wav {

std::string encode_wav_pcm16(std::span<const float> samples, std::uint32_t sample_rate) {
    if (samples.size() > WAV_MAX_SAMPLES) {
        throw std::length_error(
            fmt::format("{} samples do not fit a WAV file's 32-bit sizes", samples.size()));
    }
    // The check above keeps this cast exact and leaves room for the 36 that wav_pcm_header adds.
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav(WAV_PCM_HEADER_BYTES + data_bytes, '\0');
    const auto header = wav_pcm_header(
        {.sample_rate = sample_rate, .channels = 1, .bits_per_sample = 16}, data_bytes);
    char* out = std::copy(header.begin(), header.end(), wav.data());
    for (const float sample : samples) {
        // 32767, not 32768: the scale is symmetric, so -32768 is never written.
        const auto value =
            std::isnan(sample)
                ? 0
                : static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        // NaN and out-of-range values are dealt with before the cast to 16 bits, where they would
        // be undefined. As unsigned, -32767 is 0x8001 and is written as 01 80.
        const auto code = static_cast<std::uint16_t>(value);
        *out++ = static_cast<char>(code & 0xFF);
        *out++ = static_cast<char>(code >> 8);
    }
    return wav;
}

}  // namespace tolvane::wav
