#include "vips_image/vips_library.hpp"

#include "infra/dynamic_library.hpp"
#include "infra/result.hpp"

namespace tolvane::vips_image {
namespace {

Result<VipsFunctions> bind_all(const infra::DynamicLibrary& library) {
    VipsFunctions f{};
    TRY(library.bind(f.init, "vips_init"));
    TRY(library.bind(f.cache_set_max, "vips_cache_set_max"));
    TRY(library.bind(f.concurrency_set, "vips_concurrency_set"));
    TRY(library.bind(f.error_buffer, "vips_error_buffer"));
    TRY(library.bind(f.error_clear, "vips_error_clear"));
    TRY(library.bind(f.pngload, "vips_pngload"));
    TRY(library.bind(f.jpegload, "vips_jpegload"));
    TRY(library.bind(f.webpload, "vips_webpload"));
    TRY(library.bind(f.tiffload, "vips_tiffload"));
    TRY(library.bind(f.gifload, "vips_gifload"));
    TRY(library.bind(f.heifload, "vips_heifload"));
    TRY(library.bind(f.openexrload, "vips_openexrload"));
    TRY(library.bind(f.image_new_from_buffer, "vips_image_new_from_buffer"));
    TRY(library.bind(f.image_get_width, "vips_image_get_width"));
    TRY(library.bind(f.image_get_height, "vips_image_get_height"));
    TRY(library.bind(f.image_get_bands, "vips_image_get_bands"));
    TRY(library.bind(f.image_get_format, "vips_image_get_format"));
    TRY(library.bind(f.image_get_interpretation, "vips_image_get_interpretation"));
    TRY(library.bind(f.image_hasalpha, "vips_image_hasalpha"));
    TRY(library.bind(f.image_write_to_memory, "vips_image_write_to_memory"));
    TRY(library.bind(f.image_copy_memory, "vips_image_copy_memory"));
    TRY(library.bind(f.autorot, "vips_autorot"));
    TRY(library.bind(f.colourspace, "vips_colourspace"));
    TRY(library.bind(f.extract_band, "vips_extract_band"));
    TRY(library.bind(f.cast, "vips_cast"));
    TRY(library.bind(f.premultiply, "vips_premultiply"));
    TRY(library.bind(f.unpremultiply, "vips_unpremultiply"));
    TRY(library.bind(f.resize, "vips_resize"));
    TRY(library.bind(f.thumbnail_buffer, "vips_thumbnail_buffer"));
    TRY(library.bind(f.pngsave_buffer, "vips_pngsave_buffer"));
    TRY(library.bind(f.jpegsave_buffer, "vips_jpegsave_buffer"));
    return f;
}

std::expected<VipsFunctions, std::string> open_and_start() {
    auto functions = infra::open_function_table<VipsFunctions>(TOLVANE_VIPS_LIBRARY, bind_all);
    if (!functions) return functions;
    if (functions->init("tolvane") != 0) return std::unexpected(take_error_message(*functions));
    // The operation cache stays off: a render re-written under the same name
    // must never be answered from the cache.
    functions->cache_set_max(0);
    // One worker per pipeline: with several, a damaged body's decode error
    // could be lost when a second worker took the failed tile as decoded, and
    // a cut-off upload was then stored as grey. The pictures here are small;
    // the blocking pool runs several pipelines side by side.
    functions->concurrency_set(1);
    return *functions;
}

}  // namespace

std::string take_error_message(const VipsFunctions& vips) {
    std::string message = vips.error_buffer();
    vips.error_clear();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message.empty() ? "libvips could not read the image" : message;
}

const std::expected<VipsFunctions, std::string>& vips() {
    static const std::expected<VipsFunctions, std::string> opened = open_and_start();
    return opened;
}

}  // namespace tolvane::vips_image
