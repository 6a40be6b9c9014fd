/*
 * Turns the header of a WAV file into a WavLayout, or into a WavLayoutError for the first fault
 * met. read_wav_layout tests the fixed 12-byte start, then walks the chunks, handing each "fmt "
 * body to read_format and stopping at the first "data" chunk. Later divisions rest on
 * read_format's checks: a layout that comes back has non-zero channels, sample rate and block
 * align.
 */
#include "wav/wav_layout.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "infra/result.hpp"
#include "wav/riff_chunks.hpp"
#include "wav/riff_fields.hpp"
#include "wav/wav_format.hpp"

namespace tolvane::wav {
namespace {

using Encoding = WavEncoding;

// The sub-format GUID after its first two bytes, which repeat the format tag.
constexpr std::string_view SUBFORMAT_SUFFIX(
    "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

// Filled only once the tag is resolved to an encoding, so the walk never has to deal with the
// extensible form.
struct FormatChunk {
    Encoding encoding;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint16_t bits;
    std::uint16_t block_align;
};

// Leaves the cause at its default, Malformed, and the rate at 0; the sample-rate refusal builds
// its own error so that callers can tell it apart.
std::unexpected<WavLayoutError> malformed(std::string reason) {
    return std::unexpected(WavLayoutError{.reason = std::move(reason)});
}

std::expected<FormatChunk, WavLayoutError> read_format(std::string_view chunk) {
    if (chunk.size() < WAV_FORMAT_BYTES) {
        return malformed("fmt chunk is shorter than 16 bytes");
    }
    const std::span<const unsigned char> body = riff_bytes(chunk);
    const WavFormat fields = read_wav_format(body.first<WAV_FORMAT_BYTES>());
    std::uint16_t tag = fields.tag;
    if (tag == WAV_FORMAT_EXTENSIBLE) {
        // 16 plain bytes, a 2-byte extension size and an extension of at least 22 bytes make 40.
        // The length is tested first, which keeps the reads at offsets 16 and 26 inside the chunk.
        if (chunk.size() < 40 || riff_u16(chunk, 16) < 22) {
            return malformed("extensible fmt chunk is incomplete");
        }
        if (chunk.substr(WAV_EXTENSIBLE_TAG_BYTES, SUBFORMAT_SUFFIX.size()) != SUBFORMAT_SUFFIX) {
            return malformed("unsupported extensible sub-format");
        }
        tag = read_wav_sub_format_tag(body.first<WAV_EXTENSIBLE_TAG_BYTES>());
    }
    // Tests the resolved tag, so a sub-format that names the extensible tag again is refused too.
    // The message pads to four hex digits: tag 2 reads "0x0002".
    if (tag != WAV_FORMAT_PCM && tag != WAV_FORMAT_IEEE_FLOAT) {
        return malformed(fmt::format("unsupported format tag {:#06x}", tag));
    }
    const FormatChunk format{
        .encoding = tag == WAV_FORMAT_PCM ? Encoding::Integer : Encoding::Float,
        .channels = fields.channels,
        .sample_rate = fields.sample_rate,
        .bits = fields.bits,
        .block_align = fields.block_align,
    };
    if (format.channels == 0) return malformed("channel count is 0");
    if (format.sample_rate < WAV_MIN_SAMPLE_RATE || format.sample_rate > WAV_MAX_SAMPLE_RATE) {
        return std::unexpected(WavLayoutError{
            .cause = WavLayoutError::Cause::SampleRate,
            .sample_rate = format.sample_rate,
            .reason = fmt::format("sample rate {} Hz is outside {} to {} Hz", format.sample_rate,
                                  WAV_MIN_SAMPLE_RATE, WAV_MAX_SAMPLE_RATE)});
    }
    if (format.bits == 0) return malformed("bits per sample is 0");
    // A sample takes whole bytes, rounded up: 12 bits need (12 + 7) / 8 = 2, so stereo needs a
    // block align of 4. The product is an int, so a large one is not wrapped into a false match.
    if (format.block_align != format.channels * ((format.bits + 7) / 8)) {
        return malformed(fmt::format("block align {} does not fit {} channels of {} bits",
                                     format.block_align, format.channels, format.bits));
    }
    return format;
}

}  // namespace

std::expected<WavLayout, WavLayoutError> read_wav_layout(std::string_view bytes) {
    if (bytes.size() < 12) return malformed("file is shorter than a RIFF header");
    if (bytes.substr(0, 4) != "RIFF") return malformed("no RIFF tag found");
    if (bytes.substr(8, 4) != "WAVE") return malformed("no WAVE tag found");
    std::optional<FormatChunk> format;
    for (const RiffChunk& chunk : RiffChunks(bytes)) {
        if (chunk.id == "data") {
            if (!format) return malformed("data chunk before the fmt chunk");
            // The declared data size is not compared with the bytes present; read_wav_samples does
            // that before it decodes.
            return WavLayout{.encoding = format->encoding,
                             .channels = format->channels,
                             .sample_rate = format->sample_rate,
                             .bits = format->bits,
                             .block_align = format->block_align,
                             .data_offset = chunk.body,
                             .data_bytes = chunk.size};
        }
        if (chunk.id == "fmt ") {
            // substr would silently clip a chunk that runs past the end, and read_format would
            // then judge only what is left of it.
            if (chunk.body + chunk.size > bytes.size()) {
                return malformed("fmt chunk is cut short");
            }
            // A second fmt chunk ahead of the data replaces the first.
            format = TRY(read_format(bytes.substr(chunk.body, chunk.size)));
        }
    }
    return malformed(format ? "no data chunk found" : "no fmt chunk found");
}

double wav_duration_seconds(const WavLayout& layout) {
    // Integer division drops a partial frame: 10 bytes at a block align of 4 count as 2 frames.
    // The layout must have passed read_wav_layout, which rules out a zero divisor.
    const std::uint64_t frames = layout.data_bytes / layout.block_align;
    return static_cast<double>(frames) / layout.sample_rate;
}

}  // namespace tolvane::wav
