/*
 * Works out a WAV's playing time by walking its chunks for the format and the data length, then
 * dividing that length by the bytes per second.
 */
#include "audio/wav_duration.hpp"

#include <cstdint>

#include "wav/riff_chunks.hpp"
#include "wav/riff_fields.hpp"
#include "wav/wav_format.hpp"

namespace tolvane::audio {
namespace {

using wav::riff_tag_is;
using wav::RiffChunk;
using wav::RiffChunks;
using wav::WAV_FORMAT_BYTES;

}  // namespace

std::optional<double> wav_duration_secs(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || !riff_tag_is(bytes, 0, "RIFF")) return std::nullopt;
    // 20 bytes are the 12 of the file header and the 8 of a first chunk header.
    if (bytes.size() < 20 || !riff_tag_is(bytes, 8, "WAVE")) return std::nullopt;
    std::uint32_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t bits = 0;
    // Optional so that a data chunk declaring 0 bytes, which can give 0.0 seconds, differs from
    // none at all.
    std::optional<std::uint32_t> data_length;
    for (const RiffChunk& chunk : RiffChunks(bytes)) {
        // The plain fields are read whatever size the chunk declares.
        if (chunk.id == "fmt " && chunk.body + WAV_FORMAT_BYTES <= bytes.size()) {
            const wav::WavFormat format =
                wav::read_wav_format(bytes.subspan(chunk.body).first<WAV_FORMAT_BYTES>());
            channels = format.channels;
            sample_rate = format.sample_rate;
            bits = format.bits;
        } else if (chunk.id == "data") {
            data_length = chunk.size;
        }
        if (sample_rate != 0 && data_length) break;
    }
    if (sample_rate == 0 || !data_length) return std::nullopt;
    // 44100 Hz, 2 channels and 16 bits give 176400 bytes a second, so 352800 bytes of data last
    // 2.0 seconds.
    const std::uint32_t byte_rate = sample_rate * channels * bits / 8;
    if (byte_rate == 0) return std::nullopt;
    return static_cast<double>(*data_length) / byte_rate;
}

}  // namespace tolvane::audio
