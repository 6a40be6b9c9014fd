#include "audio/wav_duration.hpp"

#include <cstdint>
#include <cstring>

namespace tolvane::audio {
namespace {

std::uint32_t u16_at(std::span<const unsigned char> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8;
}

std::uint32_t u32_at(std::span<const unsigned char> bytes, std::size_t at) {
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

bool tag_at(std::span<const unsigned char> bytes, std::size_t at, const char (&tag)[5]) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

std::optional<double> wav_duration_secs(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || !tag_at(bytes, 0, "RIFF")) return std::nullopt;
    if (bytes.size() < 20 || !tag_at(bytes, 8, "WAVE")) return std::nullopt;
    std::uint32_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t bits = 0;
    std::optional<std::uint32_t> data_length;
    std::size_t at = 12;
    while (sample_rate == 0 || !data_length) {
        if (at + 8 > bytes.size()) return std::nullopt;
        const std::uint32_t size = u32_at(bytes, at + 4);
        if (tag_at(bytes, at, "fmt ") && at + 24 <= bytes.size()) {
            channels = u16_at(bytes, at + 10);
            sample_rate = u32_at(bytes, at + 12);
            bits = u16_at(bytes, at + 22);
        } else if (tag_at(bytes, at, "data")) {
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
