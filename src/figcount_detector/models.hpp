#pragma once
// The detector model files: names, exact sizes and pinned SHA-256 digests of
// the exports the detector parameters were measured against. An entry's
// position in the table is its detector id. The status check, the download
// and the loader all read this one table; code that takes a `ModelTable`
// lets a test hand it a table of its own files.
//
// The sizes and digests are fixed at build time from the file given as
// TOLVANE_FIGCOUNT_DETECTOR_PINS (cmake/figcount_pins.cmake). A build given
// none keeps sizes of 0 and empty digests: such a table is not `pinned`, and
// nothing may be downloaded or verified against it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "figcount_detector/detector_pins.hpp"

namespace tolvane::figcount {

struct Model {
    std::string_view file_name;
    // Exact length of the export; anything else is a partial or foreign file.
    std::uint64_t bytes = 0;
    // 64 lowercase hexadecimal characters.
    std::string_view sha256;
};

using ModelTable = std::span<const Model>;

inline constexpr std::array<Model, 2> MODELS{{
    {.file_name = "fasterrcnn_v2.onnx",
     .bytes = detector_pins::FASTERRCNN_BYTES,
     .sha256 = detector_pins::FASTERRCNN_SHA256},
    {.file_name = "maskrcnn_v2.onnx",
     .bytes = detector_pins::MASKRCNN_BYTES,
     .sha256 = detector_pins::MASKRCNN_SHA256},
}};

// Whether the table has entries and each carries a size and a full digest, so a
// download can be verified.
constexpr bool pinned(ModelTable models) {
    return !models.empty() && std::ranges::all_of(models, [](const Model& model) {
        return model.bytes > 0 && model.sha256.size() == 64;
    });
}

}  // namespace tolvane::figcount
