#include "cloud/speech_wav.hpp"

#include <cmath>
#include <numbers>

namespace tolvane::standins::cloud {
namespace {

void put_u16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put_u32(std::string& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::string sine_wav(const SineTone& tone) {
    constexpr std::uint16_t CHANNELS = 1;
    constexpr std::uint16_t BITS = 16;
    constexpr std::uint16_t FRAME_BYTES = CHANNELS * BITS / 8;
    const std::uint32_t data_bytes = tone.frames * FRAME_BYTES;

    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, CHANNELS);
    put_u32(out, tone.sample_rate);
    put_u32(out, tone.sample_rate * FRAME_BYTES);
    put_u16(out, FRAME_BYTES);
    put_u16(out, BITS);
    out += "data";
    put_u32(out, data_bytes);
    for (std::uint32_t i = 0; i < tone.frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * tone.frequency * i / tone.sample_rate;
        const auto sample =
            static_cast<std::int16_t>(std::lround(tone.amplitude * 32767.0 * std::sin(phase)));
        put_u16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

}  // namespace tolvane::standins::cloud
