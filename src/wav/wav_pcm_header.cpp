/*
 * Builds the header by moving one write pointer through a fixed array: the put_ helpers take it by
 * reference and leave it just past what they wrote. The order of the calls is therefore the file
 * layout, and their widths must add up to WAV_PCM_HEADER_BYTES, as no helper checks for the end.
 */
#include "wav/wav_pcm_header.hpp"

#include <algorithm>
#include <string_view>

#include "wav/wav_format.hpp"

namespace tolvane::wav {
namespace {

// Lowest byte first whatever the machine's byte order: 36 in 4 bytes is 24 00 00 00 in hex.
void put_little_endian(char*& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) *out++ = static_cast<char>(value >> (8 * i));
}

void put_u16(char*& out, std::uint16_t value) {
    put_little_endian(out, value, 2);
}
void put_u32(char*& out, std::uint32_t value) {
    put_little_endian(out, value, 4);
}

void put_tag(char*& out, std::string_view tag) {
    out = std::copy(tag.begin(), tag.end(), out);
}

}  // namespace

std::array<char, WAV_PCM_HEADER_BYTES> wav_pcm_header(const WavPcmFormat& format,
                                                      std::uint32_t data_bytes) {
    std::array<char, WAV_PCM_HEADER_BYTES> header{};
    char* out = header.data();
    put_tag(out, "RIFF");
    put_u32(out, data_bytes + 36);
    put_tag(out, "WAVEfmt ");
    put_u32(out, 16);
    put_u16(out, WAV_FORMAT_PCM);
    put_u16(out, format.channels);
    put_u32(out, format.sample_rate);
    // Mono at 24000 Hz and 16 bits gives 384000 / 8 = 48000 bytes a second, and a block align of
    // 16 / 8 = 2.
    put_u32(out, std::uint32_t{format.channels} * format.sample_rate * format.bits_per_sample / 8);
    put_u16(out, static_cast<std::uint16_t>(format.channels * format.bits_per_sample) / 8);
    put_u16(out, format.bits_per_sample);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    return header;
}

}  // namespace tolvane::wav
