/*
 * Takes a picked file to a stored PNG in steps of rising cost: file metadata, image header, size
 * rule, full decode and encode, then the write. Each step returns its own error before the next
 * begins, so the destination is not touched until the PNG bytes are complete in memory.
 */
#include "imagegen/reference_import.hpp"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "imagegen/reference_size.hpp"
#include "infra/atomic_write.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

namespace {

// Shared by the header read and the full decode, so a file that fails at either point gives the
// same wording.
AppError undecodable(const std::string& why) {
    return AppError::invalid_input("could not decode image (" + why + ") — try PNG, JPG, or WebP");
}

AppError unwritable(const std::string& why) {
    return AppError::internal("failed to write png: " + why);
}

// The picked file's own checks, before a byte of it is read.
Result<void> check_source(const std::filesystem::path& source) {
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) return std::unexpected(AppError::io_from_errno());
    if (!S_ISREG(info.st_mode))
        return std::unexpected(AppError::invalid_input("selected path is not a regular file"));
    // The limit itself is allowed: 26214400 bytes pass, 26214401 are refused.
    if (static_cast<std::uint64_t>(info.st_size) > MAX_UPLOAD_BYTES) {
        return std::unexpected(
            AppError::invalid_input("image is larger than 25 MB — pick a smaller file"));
    }
    return {};
}

// A failed stat gives 0 and not an error, because the image is already stored by then and only its
// reported length is lost.
std::uint64_t written_size(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

Result<ImportedImage> import_reference_image(const std::filesystem::path& source,
                                             const std::filesystem::path& destination) {
    TRY(check_source(source));
    const auto own = vips_image::read_image_size(source);
    if (!own) return std::unexpected(undecodable(own.error().message));
    // The header's size is enough to settle the target: 1000 x 700 becomes 992 x 688.
    const auto fitted = fit_reference_size(own->width, own->height);
    if (!fitted) {
        return std::unexpected(
            AppError::invalid_input("image is smaller than 16×16 — pick a larger file"));
    }
    const auto png = vips_image::png_of_size(source, *fitted);
    if (!png) {
        // Only a decoding failure is blamed on the picked file; a failure at any other stage is
        // reported as a write problem.
        if (png.error().stage == vips_image::ImageWorkError::Stage::Decode)
            return std::unexpected(undecodable(png.error().message));
        return std::unexpected(unwritable(png.error().message));
    }
    // A view into png's buffer, not a copy, so png has to live until the write is done.
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto written = write_file_atomically(destination, bytes); !written) {
        const AppError& cause = written.error();
        return std::unexpected(
            unwritable(cause.io_error() ? cause.io_error()->message() : cause.text())
                .caused_by(display_rejection(cause)));
    }
    return ImportedImage{
        .width = fitted->width, .height = fitted->height, .file_size = written_size(destination)};
}

}  // namespace tolvane::imagegen
