#pragma once
// What the first 26 bytes of a still tell of it: a PNG's size, bit depth and
// colour type from its IHDR chunk, or nothing (another format, a short or
// unreadable file). Only those bytes are read; probing never fails.
// Threads: any; a blocking file read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tolvane::export_::video {

struct PngHeaderFacts {
    bool known = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;

    bool operator==(const PngHeaderFacts&) const = default;
};

PngHeaderFacts probe_png_header(const std::filesystem::path& path);

// Every index (0 to n-1) once any still differs from the first in size or
// format, so that all of them come out alike; none when they agree (two
// unrecognised headers count as alike) or there are fewer than two.
std::optional<std::vector<std::size_t>> stills_to_match(std::span<const PngHeaderFacts> facts);

}  // namespace tolvane::export_::video
