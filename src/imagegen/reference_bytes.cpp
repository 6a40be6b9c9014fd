/*
 * Gets a stored reference image either as its raw bytes or as a PNG of a given size, and rewrites
 * a failure into a sentence using the caller's wording. The two functions are independent and
 * share only that wording.
 */
#include "imagegen/reference_bytes.hpp"

#include <fmt/format.h>

#include "infra/file_bytes.hpp"

namespace tolvane::imagegen {

Result<std::vector<std::uint8_t>> stored_reference_bytes(const std::filesystem::path& file,
                                                         const ReferenceWording& wording) {
    auto bytes = read_file_bytes(file);
    if (!bytes) {
        // Only the message is replaced; the original error kind is kept, so a caller can still
        // tell one sort of read failure from another.
        return std::unexpected(IoError::custom(
            bytes.error().kind(), fmt::format("{} read failed ({}) — regenerate from text",
                                              wording.read, bytes.error().message())));
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

Result<std::vector<std::uint8_t>> resized_reference_png(const std::filesystem::path& file,
                                                        tolvane::vips_image::ImageSize size,
                                                        const ReferenceWording& wording) {
    auto png = tolvane::vips_image::png_of_size(file, size);
    if (png) return std::move(*png);
    // A picture that will not decode is reported as invalid input; failures at other stages are
    // internal and use a different wording.
    if (png.error().stage == tolvane::vips_image::ImageWorkError::Stage::Decode) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("{} could not be decoded ({}) — regenerate from text", wording.decode,
                        png.error().message)));
    }
    return std::unexpected(AppError::internal(
        fmt::format("failed to re-encode {}: {}", wording.encode, png.error().message)));
}

}  // namespace tolvane::imagegen
