/*
 * Picks format fields out of a WAV chunk body at fixed offsets; the span types fix the length, so
 * no bounds are checked here.
 */
#include "wav/wav_format.hpp"

#include "wav/riff_fields.hpp"

namespace tolvane::wav {

WavFormat read_wav_format(std::span<const unsigned char, WAV_FORMAT_BYTES> body) {
    return WavFormat{.tag = riff_u16(body, 0),
                     .channels = riff_u16(body, 2),
                     .sample_rate = riff_u32(body, 4),
                     .block_align = riff_u16(body, 12),
                     .bits = riff_u16(body, 14)};
}

std::uint16_t read_wav_sub_format_tag(
    std::span<const unsigned char, WAV_EXTENSIBLE_TAG_BYTES> body) {
    // The tag is the last two bytes.
    return riff_u16(body, WAV_EXTENSIBLE_TAG_BYTES - 2);
}

}  // namespace tolvane::wav
