#pragma once
// libvips, opened the first time an image is worked on rather than when the
// program starts: it and the codecs it pulls in take longer to load than the
// window's own libraries. Opened and started once per process, its operation
// cache off and one worker per pipeline; the library stays loaded until the
// process ends. Threads: any.

#include <vips/vips.h>

#include <expected>
#include <string>

namespace tolvane::vips_image {

// The libvips functions this module calls, typed from the library's header.
struct VipsFunctions {
    decltype(&::vips_init) init;
    decltype(&::vips_cache_set_max) cache_set_max;
    decltype(&::vips_concurrency_set) concurrency_set;
    decltype(&::vips_error_buffer) error_buffer;
    decltype(&::vips_error_clear) error_clear;
    decltype(&::vips_pngload) pngload;
    decltype(&::vips_jpegload) jpegload;
    decltype(&::vips_webpload) webpload;
    decltype(&::vips_tiffload) tiffload;
    decltype(&::vips_gifload) gifload;
    decltype(&::vips_heifload) heifload;
    decltype(&::vips_openexrload) openexrload;
    decltype(&::vips_image_new_from_buffer) image_new_from_buffer;
    decltype(&::vips_image_get_width) image_get_width;
    decltype(&::vips_image_get_height) image_get_height;
    decltype(&::vips_image_get_bands) image_get_bands;
    decltype(&::vips_image_get_format) image_get_format;
    decltype(&::vips_image_get_interpretation) image_get_interpretation;
    decltype(&::vips_image_hasalpha) image_hasalpha;
    decltype(&::vips_image_write_to_memory) image_write_to_memory;
    decltype(&::vips_image_copy_memory) image_copy_memory;
    decltype(&::vips_autorot) autorot;
    decltype(&::vips_colourspace) colourspace;
    decltype(&::vips_extract_band) extract_band;
    decltype(&::vips_cast) cast;
    decltype(&::vips_premultiply) premultiply;
    decltype(&::vips_unpremultiply) unpremultiply;
    decltype(&::vips_resize) resize;
    decltype(&::vips_thumbnail_buffer) thumbnail_buffer;
    decltype(&::vips_pngsave_buffer) pngsave_buffer;
    decltype(&::vips_jpegsave_buffer) jpegsave_buffer;
};

// The started library's functions, or why it could not be opened or started
// (the loader's or libvips' words). The first call opens it; every later call
// answers the same.
const std::expected<VipsFunctions, std::string>& vips();

// libvips' error buffer, emptied, without its trailing newlines. Some loaders
// only warn and leave the buffer empty; a fixed sentence stands in then.
std::string take_error_message(const VipsFunctions& vips);

}  // namespace tolvane::vips_image
