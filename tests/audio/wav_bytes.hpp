#pragma once
// Hand-built WAV files for the tests: chunks in any order, any format tag and
// sample width, data sizes that lie. Little-endian throughout.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane::audio::testing {

inline void put_u16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void put_u32(std::string& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

// One chunk; `declared` overrides the size field (a "data" chunk cut short).
inline std::string chunk(std::string_view id, std::string_view body, std::int64_t declared = -1) {
    std::string out(id);
    put_u32(out, declared < 0 ? static_cast<std::uint32_t>(body.size())
                              : static_cast<std::uint32_t>(declared));
    out += body;
    if (declared < 0 && body.size() % 2 == 1) out += '\0';
    return out;
}

inline std::string fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                            std::uint16_t bits) {
    std::string body;
    put_u16(body, tag);
    put_u16(body, channels);
    put_u32(body, rate);
    const auto block = static_cast<std::uint16_t>(channels * (bits / 8));
    put_u32(body, rate * block);
    put_u16(body, block);
    put_u16(body, bits);
    return body;
}

inline std::string riff(std::initializer_list<std::string> chunks) {
    std::string inner = "WAVE";
    for (const std::string& c : chunks) inner += c;
    std::string out = "RIFF";
    put_u32(out, static_cast<std::uint32_t>(inner.size()));
    return out + inner;
}

inline std::string pcm16_samples(std::initializer_list<std::int16_t> samples) {
    std::string out;
    for (const std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
    return out;
}

inline std::string float_samples(std::initializer_list<float> samples) {
    std::string out;
    for (const float s : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &s, 4);
        put_u32(out, bits);
    }
    return out;
}

// A whole file: one "fmt " and one "data" chunk of `frames` silent frames.
inline std::string silent_wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, std::uint32_t frames) {
    return riff({chunk("fmt ", fmt_body(tag, channels, rate, bits)),
                 chunk("data", std::string(std::size_t{frames} * channels * (bits / 8), '\0'))});
}

}  // namespace tolvane::audio::testing
