#pragma once
// What a WAV file's header declares: the walk of its chunks up to "data",
// refusing formats and rates no recording has, and the length it states.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tolvane::wav {

// What a "fmt " chunk's samples are: for WAVE_FORMAT_EXTENSIBLE, the encoding
// its sub-format names.
enum class WavEncoding { Integer, Float };

// What a WAV file's header declares, up to its "data" chunk.
struct WavLayout {
    WavEncoding encoding;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint16_t bits;
    std::uint16_t block_align;
    std::size_t data_offset;
    std::uint32_t data_bytes;  // as the header says, not what the file holds
};

// The sample rates a recording can have. Outside them a header is refused:
// a few bytes declared at 1 Hz would stand for hours of audio.
inline constexpr std::uint32_t WAV_MIN_SAMPLE_RATE = 8'000;
inline constexpr std::uint32_t WAV_MAX_SAMPLE_RATE = 384'000;

// Why a header was refused: a sample rate outside the range (the rate it
// declares), or any other fault of the file.
struct WavLayoutError {
    enum class Cause { SampleRate, Malformed };
    Cause cause = Cause::Malformed;
    std::uint32_t sample_rate = 0;  // with Cause::SampleRate
    std::string reason;             // e.g. "no RIFF tag found"
};

// Walks the chunks after "RIFF....WAVE" up to "data", which must follow
// "fmt "; no sample is read. PCM and IEEE float tags only (also through the
// extensible form), with channels and bits non-zero, a rate from
// WAV_MIN_SAMPLE_RATE to WAV_MAX_SAMPLE_RATE ("sample rate {} Hz is outside
// 8000 to 384000 Hz") and a block align that fits them. Threads: any.
std::expected<WavLayout, WavLayoutError> read_wav_layout(std::string_view bytes);

// The seconds the header declares: whole frames of the data chunk's declared
// size over the sample rate.
double wav_duration_seconds(const WavLayout& layout);

}  // namespace tolvane::wav
