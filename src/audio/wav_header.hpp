#pragma once
// The format header of a WAV file: its fmt chunk, found by walking the RIFF
// chunks (odd-sized chunks carry a pad byte). Only the header is read.
//
// Errors: InvalidInput "Not a valid WAV file: {path}" without the RIFF and
// WAVE tags, "Could not find fmt chunk in WAV file: {path}" when the chunks
// end before one; IoError for every other open, seek or read failure (a file
// shorter than the 12 tag bytes, a fmt chunk cut short).
// Threads: any; blocking file reads.

#include <cstdint>
#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::audio {

struct WavHeader {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
};

Result<WavHeader> read_wav_header(const std::filesystem::path& path);

}  // namespace tolvane::audio
