#pragma once
// The format header of a WAV file: its fmt chunk, found by walking the RIFF
// chunks (odd-sized chunks carry a pad byte), and where its samples lie. Only
// the headers are read.
//
// Errors: InvalidInput "Not a valid WAV file: {path}" without the RIFF and
// WAVE tags, "Could not find fmt chunk in WAV file: {path}" (or "data chunk")
// when the chunks end before one; IoError for every other open, seek or read
// failure (a file shorter than the 12 tag bytes, a fmt chunk cut short).
// Threads: any; blocking file reads.

#include <cstdint>
#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::audio {

struct WavHeader {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t format_tag = 0;
    // An extensible header's sub-format (the first two bytes of its GUID,
    // which repeat a plain format tag); 0 for every other header.
    std::uint16_t sub_format_tag = 0;
};

Result<WavHeader> read_wav_header(const std::filesystem::path& path);

// Samples stored as floating point, by the plain tag or the extensible sub-format.
bool has_float_samples(const WavHeader& header);

// The "data" chunk: where its bytes start and the size its header declares,
// which a file cut short may not hold.
struct WavDataChunk {
    std::uint64_t offset = 0;
    std::uint32_t declared_size = 0;
};

// The tags are not checked again: callers have read the header first.
Result<WavDataChunk> find_wav_data_chunk(const std::filesystem::path& path);

}  // namespace tolvane::audio
