#pragma once
// The fields of a WAV file's "fmt " chunk, read from the bytes of its body.
// Only the reading is shared: how much of the body must be present, which
// tags a reader takes and which values it refuses are each reader's own.
// Threads: any.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolvane::wav {

inline constexpr std::uint16_t WAV_FORMAT_PCM = 1;
inline constexpr std::uint16_t WAV_FORMAT_IEEE_FLOAT = 3;
inline constexpr std::uint16_t WAV_FORMAT_EXTENSIBLE = 0xFFFE;

// The plain fields every "fmt " body starts with.
inline constexpr std::size_t WAV_FORMAT_BYTES = 16;
// An extensible body up to the end of its sub-format's first two bytes.
inline constexpr std::size_t WAV_EXTENSIBLE_TAG_BYTES = 26;

struct WavFormat {
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint16_t block_align;
    std::uint16_t bits;
};

// The plain fields as the body states them; none is checked.
WavFormat read_wav_format(std::span<const unsigned char, WAV_FORMAT_BYTES> body);

// An extensible body's sub-format tag: the first two bytes of its GUID, which
// repeat a plain format tag. Nothing checks that the body is extensible.
std::uint16_t read_wav_sub_format_tag(
    std::span<const unsigned char, WAV_EXTENSIBLE_TAG_BYTES> body);

}  // namespace tolvane::wav
