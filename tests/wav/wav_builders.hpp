#pragma once
// Hand-built WAV files for the tests of the writer and of the readers built on
// the header walk: chunks exactly as given (no pad byte is added), a PCM or
// float "fmt " body from its tag, channels, rate and width. Little-endian.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane::wav::testing {

inline std::string u16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value & 0xFFFF)) +
           u16(static_cast<std::uint16_t>(value >> 16));
}

inline std::string chunk(std::string_view id, std::string_view body) {
    return std::string(id) + u32(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

inline std::string riff(std::string_view chunks) {
    return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" +
           std::string(chunks);
}

struct FmtFields {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 24'000;
    std::uint16_t bits = 16;
};

inline std::string fmt_body(const FmtFields& fields) {
    const auto align = static_cast<std::uint16_t>(fields.channels * ((fields.bits + 7) / 8));
    return u16(fields.tag) + u16(fields.channels) + u32(fields.rate) + u32(fields.rate * align) +
           u16(align) + u16(fields.bits);
}

inline std::string pcm16(std::initializer_list<std::int16_t> codes) {
    std::string data;
    for (const std::int16_t code : codes) data += u16(static_cast<std::uint16_t>(code));
    return data;
}

}  // namespace tolvane::wav::testing
