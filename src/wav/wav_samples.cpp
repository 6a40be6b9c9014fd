/*
 * Decodes the data chunk a WavLayout points at into interleaved floats, and folds such samples
 * down to one channel. Both functions rely on the channel count being non-zero, and the decoder on
 * block_align holding at least one byte per channel, as read_wav_layout ensures.
 */
#include "wav/wav_samples.hpp"

#include <bit>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>

#include "wav/riff_fields.hpp"

namespace tolvane::wav {

TextResult<std::vector<float>> read_wav_samples(std::string_view bytes, const WavLayout& layout) {
    const std::size_t width = layout.block_align / layout.channels;
    const bool supported =
        layout.encoding == WavEncoding::Float
            ? layout.bits == 32
            : layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
    const std::size_t count = layout.data_bytes / width;
    // An empty chunk passes whatever its width and yields an empty vector, since there is nothing
    // to decode.
    if (count > 0 && !supported) {
        return std::unexpected(
            fmt::format("unsupported sample width: {} bits of {}", layout.bits,
                        layout.encoding == WavEncoding::Float ? "float" : "PCM"));
    }
    // Only whole samples must be present: 7 declared bytes at width 2 need 6, and the odd byte is
    // ignored.
    if (layout.data_offset + count * width > bytes.size()) {
        return std::unexpected(fmt::format("data chunk ends early: {} of its {} bytes present",
                                           bytes.size() - layout.data_offset, layout.data_bytes));
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + layout.data_offset);
    // For 16 bits this is 32768, so -32768 becomes -1.0 and 32767 stays just below 1.0.
    const float scale = std::ldexp(1.0f, layout.bits - 1);
    const auto decode = [&](const unsigned char* s) {
        if (layout.encoding == WavEncoding::Float) return std::bit_cast<float>(little_endian(s, 4));
        if (layout.bits == 8) return static_cast<float>(static_cast<int>(s[0]) - 128) / scale;
        // Read into the top of 32 bits and shifted back, which extends the sign.
        const auto shift = static_cast<int>(8 * (4 - width));
        // A 24-bit FF FF FF moves up 8 bits to FFFFFF00 and back down to -1, not 16777215.
        return static_cast<float>(static_cast<std::int32_t>(little_endian(s, width) << shift) >>
                                  shift) /
               scale;
    };
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = decode(data + i * width);
    return samples;
}

void mix_to_mono(std::vector<float>& samples, std::uint16_t channels) {
    if (channels == 1) return;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float* first = samples.data() + frame * channels;
        float sum = first[0];
        for (std::size_t c = 1; c < channels; ++c) sum += first[c];
        // Writing in place is possible because index `frame` never lies beyond the frame just
        // read, and the sum is complete before the write. In stereo, {0.5, -0.5, 1, 0} becomes {0,
        // 0.5}.
        samples[frame] = sum / static_cast<float>(channels);
    }
    samples.resize(frames);
}

}  // namespace tolvane::wav
