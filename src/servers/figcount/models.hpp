#pragma once
// The detector model files: names, exact sizes and pinned SHA-256 digests of
// the exports the detector parameters were measured against. An entry's
// position in the table is its detector id. The status check, the download
// and the loader all read this one table; code that takes a `ModelTable`
// lets a test hand it a table of its own files.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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
     .bytes = 174995894,
     .sha256 = "0c870b424a5bc190fdfaff85d15847cc14025937fb1b1c81f978853b24596f66"},
    {.file_name = "maskrcnn_v2.onnx",
     .bytes = 174995894,
     .sha256 = "0c870b424a5bc190fdfaff85d15847cc14025937fb1b1c81f978853b24596f66"},
}};

}  // namespace tolvane::figcount
