#pragma once
// The one WAV writer: 16-bit PCM mono files of float samples.

#include <cstdint>
#include <span>
#include <string>

namespace tolvane::wav {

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

}  // namespace tolvane::wav
