#pragma once
// The pictures the stand-in's jobs save: real PNG files (shared/png_image.hpp)
// whose pixels follow from a seed, so that equal seeds give equal bytes. The small size is a few
// kilobytes; the large one is at least 4 MiB, for the download benchmark, and is stored
// uncompressed so building it stays quick.
//
// Errors: none. Threads: any.

#include <cstdint>
#include <string>

namespace tolvane::standins::comfyui {

enum class OutputSize { Small, Large };

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

PngSize png_size_of(OutputSize size);

std::string seeded_png(OutputSize size, std::uint64_t seed);

}  // namespace tolvane::standins::comfyui
