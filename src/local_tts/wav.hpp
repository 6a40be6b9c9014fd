#pragma once
// WAV files of speech: the one writer of synthesised samples and the one
// reader of reference recordings.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts {

// The most samples the 32-bit size fields of a 16-bit mono file can describe.
inline constexpr std::uint64_t WAV_MAX_SAMPLES = (0xFFFF'FFFFull - 36) / 2;

// The bytes of a 16-bit PCM mono WAV file: a 44-byte header ("RIFF", "WAVE",
// a 16-byte "fmt " chunk, "data") and the samples, each clamped to [-1, 1],
// scaled by 32767 and truncated toward zero; NaN becomes 0. Exactly
// 44 + 2n bytes, built in one allocation and one pass; nothing is written to
// disk. More than WAV_MAX_SAMPLES samples is a caller's mistake that no
// synthesis comes near: it throws std::length_error, as an allocation that
// cannot be made would. Threads: any.
std::string encode_wav_pcm16(std::span<const float> samples, std::uint32_t sample_rate);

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

// Walks the chunks after "RIFF....WAVE" up to "data", which must follow
// "fmt "; no sample is read. PCM and IEEE float tags only (also through the
// extensible form), with channels, rate and bits non-zero and a block align
// that fits them. Errors: the reason, e.g. "no RIFF tag found". Threads: any.
TextResult<WavLayout> read_wav_layout(std::string_view bytes);

// A reference recording as TtsSamples at WAV_SAMPLE_RATE: integer PCM of 8,
// 16, 24 or 32 bits or 32-bit IEEE float, any channel count (each complete
// frame averaged into one sample, a trailing partial frame dropped), any
// sample rate (resampled by SincResampler unless it is already 24000 Hz).
//
// Errors, with nothing returned in part:
// - the file cannot be read, is not RIFF/WAVE, or its header is refused
//   (including a sample rate of 0): "failed to open WAV file: {reason}";
// - a sample cannot be read (the data chunk is shorter than it says, or its
//   sample width is not one of the above): the reason alone;
// - the resampler refuses the rates: "resampler init error: {reason}".
// Threads: any; blocks on the file read and the resampling.
TextResult<TtsSamples> load_wav_mono_24k(const std::filesystem::path& path);

}  // namespace tolvane::local_tts
