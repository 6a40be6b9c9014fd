#include "audio/wav_duration.hpp"

#include <cstdint>

#include "wav/riff_chunks.hpp"
#include "wav/riff_fields.hpp"

namespace tolvane::audio {
namespace {

using wav::riff_tag_is;
using wav::riff_u16;
using wav::riff_u32;
using wav::RiffChunk;
using wav::RiffChunks;

}  // namespace

std::optional<double> wav_duration_secs(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || !riff_tag_is(bytes, 0, "RIFF")) return std::nullopt;
    if (bytes.size() < 20 || !riff_tag_is(bytes, 8, "WAVE")) return std::nullopt;
    std::uint32_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t bits = 0;
    std::optional<std::uint32_t> data_length;
    for (const RiffChunk& chunk : RiffChunks(bytes)) {
        if (chunk.id == "fmt " && chunk.body + 16 <= bytes.size()) {
            channels = riff_u16(bytes, chunk.body + 2);
            sample_rate = riff_u32(bytes, chunk.body + 4);
            bits = riff_u16(bytes, chunk.body + 14);
        } else if (chunk.id == "data") {
            data_length = chunk.size;
        }
        if (sample_rate != 0 && data_length) break;
    }
    if (sample_rate == 0 || !data_length) return std::nullopt;
    const std::uint32_t byte_rate = sample_rate * channels * bits / 8;
    if (byte_rate == 0) return std::nullopt;
    return static_cast<double>(*data_length) / byte_rate;
}

}  // namespace tolvane::audio
