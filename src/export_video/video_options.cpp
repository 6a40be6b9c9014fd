/*
 * Starts from the defaults in ResolvedVideoOptions and replaces them with what the caller gave, so
 * absent options yield the defaults unchanged.
 */
#include "export_video/video_options.hpp"

#include <algorithm>
#include <cmath>

namespace tolvane::export_::video {
namespace {

// Clears the lowest bit, then raises the result to at least 2: 1081 becomes 1080, and 0 or 1
// becomes 2.
std::uint32_t even_side(std::optional<std::uint32_t> given, std::uint32_t fallback) {
    if (!given) return fallback;
    return std::max<std::uint32_t>(*given & ~std::uint32_t{1}, 2);
}

}  // namespace

ResolvedVideoOptions resolve_options(const std::optional<VideoExportOptions>& options) {
    ResolvedVideoOptions resolved;
    if (!options) return resolved;
    resolved.width = even_side(options->width, resolved.width);
    resolved.height = even_side(options->height, resolved.height);
    if (options->fps) resolved.fps = std::clamp<std::uint32_t>(*options->fps, 1, 120);
    if (options->default_shot_secs) {
        // fmax keeps 0.1 for not-a-number too.
        resolved.default_shot_secs = std::fmax(*options->default_shot_secs, 0.1);
    }
    // Copied even when empty, since None is itself a valid setting here.
    resolved.video_codec = options->video_codec;
    if (options->audio_codec) resolved.audio_codec = *options->audio_codec;
    return resolved;
}

}  // namespace tolvane::export_::video
