/*
 * Turns image files and encoded bytes into raw RGB pixels, resized PNGs or square JPEG thumbnails
 * through libvips functions bound at run time. Each public function begins by opening a header,
 * which starts the library and enforces the pixel cap. Those that need pixels then chain libvips
 * operations, which are lazy: the work happens when the result is written or copied to memory.
 * Helpers pass failures up as plain text, and the public functions add the stage. Since lib() does
 * not check that the library opened, the header step has to come first.
 */
#include "vips_image/image_decode.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "infra/ascii.hpp"
#include "infra/result.hpp"
#include "vips_image/vips_library.hpp"

namespace tolvane::vips_image {
namespace {

using Stage = ImageWorkError::Stage;

using Loader = int (*)(const char*, VipsImage**, ...);

// `load` points to a member of the function table, not to a function, so the decoder list can be a
// compile-time constant although the library is opened later.
struct Decoder {
    std::string_view extension;
    Loader VipsFunctions::*load;
};

// Extensions are stored in lower case and without the dot, the form decoder_for searches for.
constexpr std::array<Decoder, 11> DECODERS{{
    {"png", &VipsFunctions::pngload},
    {"jpg", &VipsFunctions::jpegload},
    {"jpeg", &VipsFunctions::jpegload},
    {"webp", &VipsFunctions::webpload},
    {"tif", &VipsFunctions::tiffload},
    {"tiff", &VipsFunctions::tiffload},
    {"gif", &VipsFunctions::gifload},
    {"avif", &VipsFunctions::heifload},
    {"heic", &VipsFunctions::heifload},
    {"heif", &VipsFunctions::heifload},
    {"exr", &VipsFunctions::openexrload},
}};

// An ImagePtr owns one reference. A libvips operation keeps its own references to its inputs, so
// an input's pointer may be dropped as soon as the next image exists.
struct ImageDeleter {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageDeleter>;

// For code that holds an image, which only the opened library can have made.
const VipsFunctions& lib() {
    return *vips();
}

// Call it right after the failing operation: libvips has one error buffer for the whole process,
// and reading it here also empties it.
std::string take_vips_error() {
    return take_error_message(lib());
}

// The library opened and started, or why it could not be.
std::expected<void, std::string> vips_started() {
    if (const auto& opened = vips(); !opened) return std::unexpected(opened.error());
    return {};
}

// "photo.PNG" gives ".PNG", then "png". A name that ends in a bare dot gives an empty string,
// which matches no entry. The result points into DECODERS, so it stays valid and needs no release.
const Decoder* decoder_for(const std::filesystem::path& image) {
    const std::string dotted = image.extension().string();
    // Without this check substr(1) would throw on an empty extension.
    if (dotted.empty()) return nullptr;
    const std::string extension = ascii_lower(std::string_view(dotted).substr(1));
    const auto found = std::ranges::find(DECODERS, extension, &Decoder::extension);
    return found == DECODERS.end() ? nullptr : &*found;
}

// One libvips operation with one output image.
template <class Operation>
std::expected<ImagePtr, std::string> apply(Operation operation) {
    VipsImage* out = nullptr;
    // Zero means success, and `out` then carries a reference that the ImagePtr takes over.
    if (operation(&out) != 0) return std::unexpected(take_vips_error());
    return ImagePtr(out);
}

// Each step replaces `image` with the output of an operation on it. The colour space is converted
// before the bands are cut: a CMYK image cut to three bands first would lose its black, and a grey
// one has a single band until the conversion gives it three.
std::expected<ImagePtr, std::string> to_rgb8(ImagePtr image) {
    image = TRY(apply([&](VipsImage** out) { return lib().autorot(image.get(), out, nullptr); }));
    if (lib().image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        }));
    }
    // Drops alpha by cutting it off, not by blending it onto a background: RGBA goes from 4 bands
    // to 3, and the colour stored under transparent pixels becomes visible.
    if (lib().image_get_bands(image.get()) > 3) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().extract_band(image.get(), out, 0, "n", 3, nullptr);
        }));
    }
    // Reached by images already marked sRGB whose samples are not 8-bit; cast clips values to
    // 0..255 and does not rescale them.
    if (lib().image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
        }));
    }
    return image;
}

// Opens `path` with the decoder its extension names, reading the header only,
// and refuses more pixels than MAX_DECODED_PIXELS (`purpose` says whose cap).
std::expected<ImagePtr, std::string> open_file_header(const std::filesystem::path& path,
                                                      std::string_view purpose) {
    // The file system's own words for a file that is not there or not readable.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    ::close(fd);
    // The name is checked before the library is started, so an unknown extension is refused here
    // without the cost of loading libvips.
    const Decoder* decoder = decoder_for(path);
    if (!decoder) return std::unexpected(std::string("the file name has no known image extension"));
    TRY(vips_started());

    // Loaders read the header only; pixels are decoded when written out, and a
    // cut-off or damaged body then fails instead of decoding as grey.
    ImagePtr image = TRY(apply([&](VipsImage** out) {
        // libvips operations are variadic: optional settings follow as name and value pairs, and
        // the closing nullptr marks their end. Leaving it out would make the call read past its
        // arguments.
        return (lib().*decoder->load)(path.c_str(), out, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                                      nullptr);
    }));
    // Widened to 64 bits before multiplying, since the product of two int sides can overflow. The
    // cap is 67108864 pixels: 8192 x 8192 just passes, 8193 x 8192 is refused.
    const auto width = static_cast<std::uint64_t>(lib().image_get_width(image.get()));
    const auto height = static_cast<std::uint64_t>(lib().image_get_height(image.get()));
    if (width * height > MAX_DECODED_PIXELS) {
        return std::unexpected(fmt::format("{} x {} pixels is more than the {} {} decodes", width,
                                           height, MAX_DECODED_PIXELS, purpose));
    }
    return image;
}

std::expected<RgbImage, std::string> decode(const std::filesystem::path& path) {
    ImagePtr image = TRY(open_file_header(path, "a count"));
    image = TRY(to_rgb8(std::move(image)));

    std::size_t size = 0;
    // The whole chain runs in this call, so a damaged body shows up here as a null result. `size`
    // counts bytes: 100 x 50 pixels in three 8-bit bands make 15000.
    void* memory = lib().image_write_to_memory(image.get(), &size);
    if (!memory) return std::unexpected(take_vips_error());
    // The buffer comes from GLib's allocator, so g_free has to release it, even if the copy below
    // throws.
    const std::unique_ptr<void, decltype(&g_free)> owned(memory, g_free);
    // The sides are read from the converted image, not the header, because a quarter turn swaps
    // them: 4000 x 3000 may come out as 3000 x 4000.
    RgbImage rgb{.width = static_cast<std::uint32_t>(lib().image_get_width(image.get())),
                 .height = static_cast<std::uint32_t>(lib().image_get_height(image.get())),
                 .pixels = {}};
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    rgb.pixels.assign(bytes, bytes + size);
    return rgb;
}

std::expected<ImagePtr, std::string> open_buffer_header(std::span<const std::uint8_t> encoded) {
    TRY(vips_started());
    // This loader returns the image itself instead of a status, so the lambda translates it for
    // apply(). libvips does not copy the encoded bytes; they must outlive the image.
    ImagePtr header = TRY(apply([&](VipsImage** out) {
        *out = lib().image_new_from_buffer(encoded.data(), encoded.size(), "", "access",
                                           VIPS_ACCESS_SEQUENTIAL, nullptr);
        return *out ? 0 : -1;
    }));
    const auto width = static_cast<std::uint64_t>(lib().image_get_width(header.get()));
    const auto height = static_cast<std::uint64_t>(lib().image_get_height(header.get()));
    if (width * height > MAX_DECODED_PIXELS) {
        return std::unexpected(fmt::format("{} x {} pixels is more than the {} a thumbnail decodes",
                                           width, height, MAX_DECODED_PIXELS));
    }
    return header;
}

// 8-bit sRGB with its alpha band, if it has one, kept.
std::expected<ImagePtr, std::string> to_srgb8(ImagePtr image) {
    if (lib().image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        }));
    }
    // Room for three colours and alpha; further bands are cut.
    if (lib().image_get_bands(image.get()) > 4) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().extract_band(image.get(), out, 0, "n", 4, nullptr);
        }));
    }
    if (lib().image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        image = TRY(apply([&](VipsImage** out) {
            return lib().cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
        }));
    }
    return image;
}

// Lanczos3 to exactly `size`, each side scaled on its own; alpha is
// premultiplied around the resize so transparent pixels do not bleed colour.
std::expected<ImagePtr, std::string> resize_to(ImagePtr image, ImageSize size) {
    // Going from 400 x 300 to 200 x 300 gives 0.5 across and 1.0 down, so the proportions may
    // change.
    const double hscale = static_cast<double>(size.width) / lib().image_get_width(image.get());
    const double vscale = static_cast<double>(size.height) / lib().image_get_height(image.get());
    const bool alpha = lib().image_hasalpha(image.get()) != 0;
    if (alpha) {
        image = TRY(
            apply([&](VipsImage** out) { return lib().premultiply(image.get(), out, nullptr); }));
    }
    image = TRY(apply([&](VipsImage** out) {
        return lib().resize(image.get(), out, hscale, "vscale", vscale, "kernel",
                            VIPS_KERNEL_LANCZOS3, nullptr);
    }));
    if (alpha) {
        image = TRY(
            apply([&](VipsImage** out) { return lib().unpremultiply(image.get(), out, nullptr); }));
        // Unpremultiplying yields floating-point samples, so they are brought back to 8 bits.
        // Without alpha the resize keeps the 8-bit format and no cast is needed.
        image = TRY(apply([&](VipsImage** out) {
            return lib().cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
        }));
    }
    return image;
}

std::expected<ImagePtr, std::string> decoded_at_size(const std::filesystem::path& path,
                                                     ImageSize size) {
    ImagePtr header = TRY(open_file_header(path, "a copy"));
    // No rotation takes place on this path, so `own` below is the same size that read_image_size
    // reports.
    ImagePtr image = TRY(to_srgb8(std::move(header)));
    const ImageSize own{static_cast<std::uint32_t>(lib().image_get_width(image.get())),
                        static_cast<std::uint32_t>(lib().image_get_height(image.get()))};
    // When the sizes agree the filter is skipped and the pixels keep their values.
    if (own != size) image = TRY(resize_to(std::move(image), size));
    // Pixels are decoded here, so a damaged body fails as a decode, not as the encode.
    return apply(
        [&](VipsImage** out) { return (*out = lib().image_copy_memory(image.get())) ? 0 : -1; });
}

}  // namespace

std::expected<ImageSize, ImageWorkError> read_image_size(const std::filesystem::path& image) {
    auto header = open_file_header(image, "a copy");
    if (!header) return std::unexpected(ImageWorkError{Stage::Decode, std::move(header).error()});
    return ImageSize{static_cast<std::uint32_t>(lib().image_get_width(header->get())),
                     static_cast<std::uint32_t>(lib().image_get_height(header->get()))};
}

std::expected<std::vector<std::uint8_t>, ImageWorkError> png_of_size(
    const std::filesystem::path& image, ImageSize size) {
    auto decoded = decoded_at_size(image, size);
    if (!decoded) return std::unexpected(ImageWorkError{Stage::Decode, std::move(decoded).error()});
    const ImageSize made{static_cast<std::uint32_t>(lib().image_get_width(decoded->get())),
                         static_cast<std::uint32_t>(lib().image_get_height(decoded->get()))};
    // libvips rounds the scaled sides itself, so the outcome is compared with the request to keep
    // the promise of an exact size.
    if (made != size) {
        return std::unexpected(ImageWorkError{
            Stage::Encode, fmt::format("the resize gave {} x {} instead of {} x {}", made.width,
                                       made.height, size.width, size.height)});
    }
    void* memory = nullptr;
    std::size_t length = 0;
    if (lib().pngsave_buffer(decoded->get(), &memory, &length, "strip", TRUE, nullptr) != 0) {
        return std::unexpected(ImageWorkError{Stage::Encode, take_vips_error()});
    }
    // The returned vector is filled before `owned` goes out of scope and frees the buffer.
    const std::unique_ptr<void, decltype(&g_free)> owned(memory, g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::expected<std::vector<std::uint8_t>, ImageWorkError> square_jpeg_thumbnail(
    std::span<const std::uint8_t> encoded, std::uint32_t max_side, int quality) {
    auto failed = [](Stage stage, std::string message) {
        return std::unexpected(ImageWorkError{stage, std::move(message)});
    };
    // The bytes are opened twice: here for the cap and the sides, then by thumbnail_buffer, which
    // opens them itself so that it can pick a reduced decoding size.
    auto header = open_buffer_header(encoded);
    if (!header) return failed(Stage::Decode, std::move(header).error());
    const int shorter =
        std::min(lib().image_get_width(header->get()), lib().image_get_height(header->get()));
    // With max_side 256, a 1000 x 600 image gives 256 and a 300 x 100 image gives 100, so small
    // images are not enlarged.
    const int side = std::min(std::max(shorter, 1), static_cast<int>(max_side));
    header->reset();

    // Shrink-on-load where the codec offers it, then Lanczos3 to the square.
    auto square = apply([&](VipsImage** out) {
        // The C signature wants a non-const pointer, but the bytes are only read. For side 256, a
        // 1000 x 600 image is scaled to about 427 x 256 and then cropped around its centre.
        return lib().thumbnail_buffer(const_cast<std::uint8_t*>(encoded.data()), encoded.size(),
                                      out, side, "height", side, "crop", VIPS_INTERESTING_CENTRE,
                                      "size", VIPS_SIZE_BOTH, nullptr);
    });
    if (!square) return failed(Stage::Decode, std::move(square).error());
    // The thumbnail step has already applied and removed the orientation tag, so the autorot
    // inside to_rgb8 does not turn the picture a second time.
    auto rgb = to_rgb8(std::move(*square));
    // Pixels are decoded here, so a damaged body fails as a decode, not as the encode.
    if (rgb)
        rgb = apply(
            [&](VipsImage** out) { return (*out = lib().image_copy_memory(rgb->get())) ? 0 : -1; });
    if (!rgb) return failed(Stage::Decode, std::move(rgb).error());

    void* memory = nullptr;
    std::size_t size = 0;
    if (lib().jpegsave_buffer(rgb->get(), &memory, &size, "Q", quality, "interlace", FALSE, "strip",
                              TRUE, nullptr) != 0) {
        return failed(Stage::Encode, take_vips_error());
    }
    const std::unique_ptr<void, decltype(&g_free)> owned(memory, g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::expected<RgbImage, ImageWorkError> decode_rgb_pixels(const std::filesystem::path& image) {
    auto decoded = decode(image);
    if (!decoded) return std::unexpected(ImageWorkError{Stage::Decode, std::move(decoded).error()});
    // The explicit move is needed: `*decoded` is not a plain local variable, so returning it bare
    // would copy the pixels.
    return std::move(*decoded);
}

}  // namespace tolvane::vips_image
