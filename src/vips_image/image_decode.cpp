#include "vips_image/image_decode.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "infra/result.hpp"

namespace tolvane::vips_image {
namespace {

using Stage = ImageWorkError::Stage;

using Loader = int (*)(const char*, VipsImage**, ...);

struct Decoder {
    std::string_view extension;
    Loader load;
};

constexpr std::array<Decoder, 11> DECODERS{{
    {"png", vips_pngload},
    {"jpg", vips_jpegload},
    {"jpeg", vips_jpegload},
    {"webp", vips_webpload},
    {"tif", vips_tiffload},
    {"tiff", vips_tiffload},
    {"gif", vips_gifload},
    {"avif", vips_heifload},
    {"heic", vips_heifload},
    {"heif", vips_heifload},
    {"exr", vips_openexrload},
}};

struct ImageDeleter {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageDeleter>;

// Some loaders only warn and leave the error buffer empty.
std::string take_vips_error() {
    std::string message = vips_error_buffer();
    vips_error_clear();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message.empty() ? "libvips could not read the image" : message;
}

// Starts libvips once. Its operation cache stays off: a render re-written
// under the same name must never be answered from the cache.
bool vips_started() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = vips_init("tolvane") == 0;
        if (!started) return;
        vips_cache_set_max(0);
        // One worker per pipeline: with several, a damaged body's decode error
        // could be lost when a second worker took the failed tile as decoded,
        // and a cut-off upload was then stored as grey. The pictures here are
        // small; the blocking pool runs several pipelines side by side.
        vips_concurrency_set(1);
    });
    return started;
}

const Decoder* decoder_for(const std::filesystem::path& image) {
    std::string extension = image.extension().string();
    if (extension.empty()) return nullptr;
    extension.erase(0, 1);
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = std::ranges::find(DECODERS, extension, &Decoder::extension);
    return found == DECODERS.end() ? nullptr : &*found;
}

// One libvips operation with one output image.
template <class Operation>
std::expected<ImagePtr, std::string> apply(Operation operation) {
    VipsImage* out = nullptr;
    if (operation(&out) != 0) return std::unexpected(take_vips_error());
    return ImagePtr(out);
}

std::expected<ImagePtr, std::string> to_rgb8(ImagePtr image) {
    image = TRY(apply([&](VipsImage** out) { return vips_autorot(image.get(), out, nullptr); }));
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        }));
    }
    if (vips_image_get_bands(image.get()) > 3) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_extract_band(image.get(), out, 0, "n", 3, nullptr);
        }));
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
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
    const Decoder* decoder = decoder_for(path);
    if (!decoder) return std::unexpected(std::string("the file name has no known image extension"));
    if (!vips_started()) return std::unexpected(take_vips_error());

    // Loaders read the header only; pixels are decoded when written out, and a
    // cut-off or damaged body then fails instead of decoding as grey.
    ImagePtr image = TRY(apply([&](VipsImage** out) {
        return decoder->load(path.c_str(), out, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
    }));
    const auto width = static_cast<std::uint64_t>(vips_image_get_width(image.get()));
    const auto height = static_cast<std::uint64_t>(vips_image_get_height(image.get()));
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
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (!memory) return std::unexpected(take_vips_error());
    const std::unique_ptr<void, decltype(&g_free)> owned(memory, g_free);
    RgbImage rgb{.width = static_cast<std::uint32_t>(vips_image_get_width(image.get())),
                 .height = static_cast<std::uint32_t>(vips_image_get_height(image.get())),
                 .pixels = {}};
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    rgb.pixels.assign(bytes, bytes + size);
    return rgb;
}

std::expected<ImagePtr, std::string> open_buffer_header(std::span<const std::uint8_t> encoded) {
    if (!vips_started()) return std::unexpected(take_vips_error());
    ImagePtr header = TRY(apply([&](VipsImage** out) {
        *out = vips_image_new_from_buffer(encoded.data(), encoded.size(), "", "access",
                                          VIPS_ACCESS_SEQUENTIAL, nullptr);
        return *out ? 0 : -1;
    }));
    const auto width = static_cast<std::uint64_t>(vips_image_get_width(header.get()));
    const auto height = static_cast<std::uint64_t>(vips_image_get_height(header.get()));
    if (width * height > MAX_DECODED_PIXELS) {
        return std::unexpected(fmt::format("{} x {} pixels is more than the {} a thumbnail decodes",
                                           width, height, MAX_DECODED_PIXELS));
    }
    return header;
}

// 8-bit sRGB with its alpha band, if it has one, kept.
std::expected<ImagePtr, std::string> to_srgb8(ImagePtr image) {
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        }));
    }
    if (vips_image_get_bands(image.get()) > 4) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_extract_band(image.get(), out, 0, "n", 4, nullptr);
        }));
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        image = TRY(apply([&](VipsImage** out) {
            return vips_cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
        }));
    }
    return image;
}

// Lanczos3 to exactly `size`, each side scaled on its own; alpha is
// premultiplied around the resize so transparent pixels do not bleed colour.
std::expected<ImagePtr, std::string> resize_to(ImagePtr image, ImageSize size) {
    const double hscale = static_cast<double>(size.width) / vips_image_get_width(image.get());
    const double vscale = static_cast<double>(size.height) / vips_image_get_height(image.get());
    const bool alpha = vips_image_hasalpha(image.get()) != 0;
    if (alpha) {
        image = TRY(
            apply([&](VipsImage** out) { return vips_premultiply(image.get(), out, nullptr); }));
    }
    image = TRY(apply([&](VipsImage** out) {
        return vips_resize(image.get(), out, hscale, "vscale", vscale, "kernel",
                           VIPS_KERNEL_LANCZOS3, nullptr);
    }));
    if (alpha) {
        image = TRY(
            apply([&](VipsImage** out) { return vips_unpremultiply(image.get(), out, nullptr); }));
        image = TRY(apply([&](VipsImage** out) {
            return vips_cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr);
        }));
    }
    return image;
}

std::expected<ImagePtr, std::string> decoded_at_size(const std::filesystem::path& path,
                                                     ImageSize size) {
    ImagePtr header = TRY(open_file_header(path, "a copy"));
    ImagePtr image = TRY(to_srgb8(std::move(header)));
    const ImageSize own{static_cast<std::uint32_t>(vips_image_get_width(image.get())),
                        static_cast<std::uint32_t>(vips_image_get_height(image.get()))};
    if (own != size) image = TRY(resize_to(std::move(image), size));
    // Pixels are decoded here, so a damaged body fails as a decode, not as the encode.
    return apply(
        [&](VipsImage** out) { return (*out = vips_image_copy_memory(image.get())) ? 0 : -1; });
}

}  // namespace

std::expected<ImageSize, ImageWorkError> read_image_size(const std::filesystem::path& image) {
    auto header = open_file_header(image, "a copy");
    if (!header) return std::unexpected(ImageWorkError{Stage::Decode, std::move(header).error()});
    return ImageSize{static_cast<std::uint32_t>(vips_image_get_width(header->get())),
                     static_cast<std::uint32_t>(vips_image_get_height(header->get()))};
}

std::expected<std::vector<std::uint8_t>, ImageWorkError> png_of_size(
    const std::filesystem::path& image, ImageSize size) {
    auto decoded = decoded_at_size(image, size);
    if (!decoded) return std::unexpected(ImageWorkError{Stage::Decode, std::move(decoded).error()});
    const ImageSize made{static_cast<std::uint32_t>(vips_image_get_width(decoded->get())),
                         static_cast<std::uint32_t>(vips_image_get_height(decoded->get()))};
    if (made != size) {
        return std::unexpected(ImageWorkError{
            Stage::Encode, fmt::format("the resize gave {} x {} instead of {} x {}", made.width,
                                       made.height, size.width, size.height)});
    }
    void* memory = nullptr;
    std::size_t length = 0;
    if (vips_pngsave_buffer(decoded->get(), &memory, &length, "strip", TRUE, nullptr) != 0) {
        return std::unexpected(ImageWorkError{Stage::Encode, take_vips_error()});
    }
    const std::unique_ptr<void, decltype(&g_free)> owned(memory, g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::expected<std::vector<std::uint8_t>, ImageWorkError> square_jpeg_thumbnail(
    std::span<const std::uint8_t> encoded, std::uint32_t max_side, int quality) {
    auto failed = [](Stage stage, std::string message) {
        return std::unexpected(ImageWorkError{stage, std::move(message)});
    };
    auto header = open_buffer_header(encoded);
    if (!header) return failed(Stage::Decode, std::move(header).error());
    const int shorter =
        std::min(vips_image_get_width(header->get()), vips_image_get_height(header->get()));
    const int side = std::min(std::max(shorter, 1), static_cast<int>(max_side));
    header->reset();

    // Shrink-on-load where the codec offers it, then Lanczos3 to the square.
    auto square = apply([&](VipsImage** out) {
        return vips_thumbnail_buffer(const_cast<std::uint8_t*>(encoded.data()), encoded.size(), out,
                                     side, "height", side, "crop", VIPS_INTERESTING_CENTRE, "size",
                                     VIPS_SIZE_BOTH, nullptr);
    });
    if (!square) return failed(Stage::Decode, std::move(square).error());
    auto rgb = to_rgb8(std::move(*square));
    // Pixels are decoded here, so a damaged body fails as a decode, not as the encode.
    if (rgb)
        rgb = apply(
            [&](VipsImage** out) { return (*out = vips_image_copy_memory(rgb->get())) ? 0 : -1; });
    if (!rgb) return failed(Stage::Decode, std::move(rgb).error());

    void* memory = nullptr;
    std::size_t size = 0;
    if (vips_jpegsave_buffer(rgb->get(), &memory, &size, "Q", quality, "interlace", FALSE, "strip",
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
    return std::move(*decoded);
}

}  // namespace tolvane::vips_image
