/*
 * Writes mono 16-bit WAV bytes and reads recordings back into mono floats; the two directions
 * share no state. Reading goes in stages: read_wav_layout walks the chunks and has read_format
 * check the format, read_samples decodes the data chunk by that layout, mix_down averages the
 * channels, and a resampler runs when the rate differs. The later stages lean on the earlier
 * checks: the divisions in read_samples and mix_down need the non-zero channel and bit counts that
 * read_format enforces.
 */
#include "local_tts/wav.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "infra/file_bytes.hpp"
#include "local_tts/resample.hpp"
#include "local_tts/riff_chunks.hpp"
#include "local_tts/riff_fields.hpp"
#include "local_tts/wav_pcm_header.hpp"

namespace tolvane::local_tts {
namespace {

using Encoding = WavEncoding;

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// The sub-format GUID after its first two bytes, which repeat the format tag.
constexpr std::string_view SUBFORMAT_SUFFIX(
    "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

struct FormatChunk {
    Encoding encoding;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint16_t bits;
    std::uint16_t block_align;
};

TextResult<FormatChunk> read_format(std::string_view chunk) {
    if (chunk.size() < 16) return std::unexpected("fmt chunk is shorter than 16 bytes");
    std::uint16_t tag = riff_u16(chunk, 0);
    if (tag == FORMAT_EXTENSIBLE) {
        // 16 base bytes, a 2-byte extension size and the 22 bytes it must at least announce make
        // 40.
        if (chunk.size() < 40 || riff_u16(chunk, 16) < 22) {
            return std::unexpected("extensible fmt chunk is incomplete");
        }
        if (chunk.substr(26, SUBFORMAT_SUFFIX.size()) != SUBFORMAT_SUFFIX) {
            return std::unexpected("unsupported extensible sub-format");
        }
        // The sub-format's first two bytes replace the tag, so the check below treats both forms
        // alike.
        tag = riff_u16(chunk, 24);
    }
    if (tag != FORMAT_PCM && tag != FORMAT_IEEE_FLOAT) {
        return std::unexpected(fmt::format("unsupported format tag {:#06x}", tag));
    }
    const FormatChunk format{
        .encoding = tag == FORMAT_PCM ? Encoding::Integer : Encoding::Float,
        .channels = riff_u16(chunk, 2),
        .sample_rate = riff_u32(chunk, 4),
        .bits = riff_u16(chunk, 14),
        .block_align = riff_u16(chunk, 12),
    };
    if (format.channels == 0) return std::unexpected("channel count is 0");
    // The resampling ratio would be infinite.
    if (format.sample_rate == 0) return std::unexpected("sample rate is 0 Hz");
    if (format.bits == 0) return std::unexpected("bits per sample is 0");
    // Bits round up to whole bytes: 12-bit stereo needs 2 × 2 = 4. A match also keeps the
    // per-sample width computed in read_samples at 1 byte or more.
    if (format.block_align != format.channels * ((format.bits + 7) / 8)) {
        return std::unexpected(fmt::format("block align {} does not fit {} channels of {} bits",
                                           format.block_align, format.channels, format.bits));
    }
    return format;
}

}  // namespace

TextResult<WavLayout> read_wav_layout(std::string_view bytes) {
    if (bytes.size() < 12) return std::unexpected("file is shorter than a RIFF header");
    if (bytes.substr(0, 4) != "RIFF") return std::unexpected("no RIFF tag found");
    if (bytes.substr(8, 4) != "WAVE") return std::unexpected("no WAVE tag found");
    std::optional<FormatChunk> format;
    // Chunks with other ids are passed over, and if "fmt " occurs twice before the data, the later
    // one counts.
    for (const RiffChunk& chunk : RiffChunks(bytes)) {
        if (chunk.id == "data") {
            if (!format) return std::unexpected("data chunk before the fmt chunk");
            // The declared size is passed on as it stands; read_samples compares it with the bytes
            // present.
            return WavLayout{.encoding = format->encoding,
                             .channels = format->channels,
                             .sample_rate = format->sample_rate,
                             .bits = format->bits,
                             .block_align = format->block_align,
                             .data_offset = chunk.body,
                             .data_bytes = chunk.size};
        }
        if (chunk.id == "fmt ") {
            // substr would quietly shorten a chunk that runs past the end, so that case is refused
            // first.
            if (chunk.body + chunk.size > bytes.size()) {
                return std::unexpected("fmt chunk is cut short");
            }
            format = TRY(read_format(bytes.substr(chunk.body, chunk.size)));
        }
    }
    return std::unexpected(format ? "no data chunk found" : "no fmt chunk found");
}

namespace {

// The interleaved samples of the data chunk as floats: integers centred (8-bit
// data is stored offset by 128) and divided by 2^(bits - 1), floats unchanged.
TextResult<std::vector<float>> read_samples(std::string_view bytes, const WavLayout& layout) {
    const std::size_t width = layout.block_align / layout.channels;
    const bool supported =
        layout.encoding == Encoding::Float
            ? layout.bits == 32
            : layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
    // Rounds down, so a trailing part of a sample is ignored: 5 bytes of 16-bit data give 2
    // samples.
    const std::size_t count = layout.data_bytes / width;
    // With no whole sample to decode, an unsupported width still gives an empty result.
    if (count > 0 && !supported) {
        return std::unexpected(fmt::format("unsupported sample width: {} bits of {}", layout.bits,
                                           layout.encoding == Encoding::Float ? "float" : "PCM"));
    }
    if (layout.data_offset + count * width > bytes.size()) {
        return std::unexpected(fmt::format("data chunk ends early: {} of its {} bytes present",
                                           bytes.size() - layout.data_offset, layout.data_bytes));
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + layout.data_offset);
    // For 16 bits this is 32768, so -32768 reads as -1 and 16384 as 0.5.
    const float scale = std::ldexp(1.0f, layout.bits - 1);
    const auto decode = [&](const unsigned char* s) {
        if (layout.encoding == Encoding::Float) return std::bit_cast<float>(little_endian(s, 4));
        // Bytes 0, 128 and 255 become -1, 0 and 127/128.
        if (layout.bits == 8) return static_cast<float>(static_cast<int>(s[0]) - 128) / scale;
        // Read into the top of 32 bits and shifted back, which extends the sign.
        const auto shift = static_cast<int>(8 * (4 - width));
        // For 24 bits the shift is 8: FF FF FF becomes 0xFFFFFF00, then -1 once shifted back. For
        // 32 bits it is 0.
        return static_cast<float>(static_cast<std::int32_t>(little_endian(s, width) << shift) >>
                                  shift) /
               scale;
    };
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = decode(data + i * width);
    return samples;
}

// Averages each complete frame of `channels` samples into one, in place.
void mix_down(std::vector<float>& samples, std::uint16_t channels) {
    if (channels == 1) return;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float* first = samples.data() + frame * channels;
        float sum = first[0];
        for (std::size_t c = 1; c < channels; ++c) sum += first[c];
        // Writing in place overwrites nothing unread, since frame × channels is never below frame;
        // 7 stereo samples leave 3 results and drop the last.
        samples[frame] = sum / static_cast<float>(channels);
    }
    samples.resize(frames);
}

}  // namespace

std::string encode_wav_pcm16(std::span<const float> samples, std::uint32_t sample_rate) {
    // Keeps the narrowing to 32 bits below exact: the limit is 2147483629 samples, or 4294967258
    // bytes, and 36 more still fit.
    if (samples.size() > WAV_MAX_SAMPLES) {
        throw std::length_error(
            fmt::format("{} samples do not fit a WAV file's 32-bit sizes", samples.size()));
    }
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav(WAV_PCM_HEADER_BYTES + data_bytes, '\0');
    const auto header = wav_pcm_header(
        {.sample_rate = sample_rate, .channels = 1, .bits_per_sample = 16}, data_bytes);
    char* out = std::copy(header.begin(), header.end(), wav.data());
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, hence its own
    // branch; infinities end up at ±32767.
    for (const float sample : samples) {
        // 32767, not 32768: the scale is symmetric, so -32768 is never written.
        const auto value =
            std::isnan(sample)
                ? 0
                : static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        // The unsigned form gives the two's complement bytes, low byte first: -1.0 becomes -32767,
        // 0x8001, written as 01 80.
        const auto code = static_cast<std::uint16_t>(value);
        *out++ = static_cast<char>(code & 0xFF);
        *out++ = static_cast<char>(code >> 8);
    }
    return wav;
}

TextResult<TtsSamples> load_wav_mono_24k(const std::filesystem::path& path) {
    const auto bytes = read_file_bytes(path);
    if (!bytes) return std::unexpected("failed to open WAV file: " + bytes.error().message());
    const auto layout = read_wav_layout(*bytes);
    if (!layout) return std::unexpected("failed to open WAV file: " + layout.error());
    std::vector<float> samples = TRY(read_samples(*bytes, *layout));
    // Mixed before resampling, so the resampler gets a single channel.
    mix_down(samples, layout->channels);
    if (layout->sample_rate == WAV_SAMPLE_RATE) return samples;

    const auto resampler = SincResampler::create(layout->sample_rate, WAV_SAMPLE_RATE);
    if (!resampler) return std::unexpected("resampler init error: " + resampler.error());
    return resampler->process(samples);
}

}  // namespace tolvane::local_tts
