#pragma once
// The file work of a reference image upload: the picked file checked (a
// regular file once links are followed, at most MAX_UPLOAD_BYTES), its header
// read (decoder by extension, at most 64 Mpx) before any pixel is decoded,
// brought to fit_reference_size and written as PNG to `destination`
// (atomically, replacing a file there).
//
// Errors:
// - IoError with the system's words when the source's metadata cannot be read;
// - InvalidInput "selected path is not a regular file";
// - InvalidInput "image is larger than 25 MB — pick a smaller file";
// - InvalidInput "could not decode image ({error}) — try PNG, JPG, or WebP";
// - InvalidInput "image is smaller than 16×16 — pick a larger file";
// - InternalError "failed to write png: {error}", named a full disk's when
//   the disk had no room for the file (AppError::full_disk).
// On any failure nothing is left at `destination`. Blocking: for the blocking
// pool. Threads: any; touches only the two paths.

#include <cstdint>
#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::imagegen {

inline constexpr std::uint64_t MAX_UPLOAD_BYTES = 26214400;

struct ImportedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The written file's length, read back from the file system (0 if unreadable).
    std::uint64_t file_size = 0;
};

Result<ImportedImage> import_reference_image(const std::filesystem::path& source,
                                             const std::filesystem::path& destination);

}  // namespace tolvane::imagegen
