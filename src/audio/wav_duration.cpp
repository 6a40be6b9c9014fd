#include "audio/wav_duration.hpp"

#include <cstdint>

#include "local_tts/riff_fields.hpp"

namespace tolvane::audio {
namespace {

using local_tts::riff_tag_is;
using local_tts::riff_u16;
using local_tts::riff_u32;

}  // namespace

std::optional<double> wav_duration_secs(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || !riff_tag_is(bytes, 0, "RIFF")) return std::nullopt;
    if (bytes.size() < 20 || !riff_tag_is(bytes, 8, "WAVE")) return std::nullopt;
    std::uint32_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t bits = 0;
    std::optional<std::uint32_t> data_length;
    std::size_t at = 12;
    while (sample_rate == 0 || !data_length) {
        if (at + 8 > bytes.size()) return std::nullopt;
        const std::uint32_t size = riff_u32(bytes, at + 4);
        if (riff_tag_is(bytes, at, "fmt ") && at + 24 <= bytes.size()) {
            channels = riff_u16(bytes, at + 10);
            sample_rate = riff_u32(bytes, at + 12);
            bits = riff_u16(bytes, at + 22);
        } else if (riff_tag_is(bytes, at, "data")) {
            data_length = size;
        }
        if (sample_rate != 0 && data_length) break;
        at += 8 + std::size_t{size} + (size % 2);
    }
    const std::uint32_t byte_rate = sample_rate * channels * bits / 8;
    if (byte_rate == 0) return std::nullopt;
    return static_cast<double>(*data_length) / byte_rate;
}

}  // namespace tolvane::audio
