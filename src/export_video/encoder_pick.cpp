/*
 * Picks the video encoder by running the sidecar's encoder listing and searching it for the
 * preferred names, unless the options already settle it.
 */
#include "export_video/encoder_pick.hpp"

#include <algorithm>
#include <array>

#include "audio/output_lines.hpp"

namespace tolvane::export_::video {
namespace {

constexpr std::array<std::string_view, 3> PREFERENCE = {"libopenh264", "libx264", "mpeg4"};
constexpr std::string_view SPACE = " \t\v\f\r";

// Cuts one word off the front per round and returns the second: " V....D mpeg4 MPEG-4" gives
// "mpeg4". A line with fewer than two words gives an empty view.
std::string_view second_word(std::string_view line) {
    for (int word = 0; word < 2; ++word) {
        const std::size_t start = line.find_first_not_of(SPACE);
        if (start == std::string_view::npos) return {};
        line.remove_prefix(start);
        // The last word of a line has no space after it; min turns npos into the line's length.
        const std::size_t end = std::min(line.find_first_of(SPACE), line.size());
        if (word == 1) return line.substr(0, end);
        line.remove_prefix(end);
    }
    return {};
}

}  // namespace

bool encoder_listed(std::string_view listing, std::string_view encoder) {
    bool found = false;
    tolvane::audio::OutputLines lines;
    const tolvane::audio::OutputLines::LineSink look = [&](std::string_view line) {
        if (second_word(line) == encoder) found = true;
    };
    lines.feed(listing, look);
    lines.finish(look);
    return found;
}

std::string pick_video_encoder(const tolvane::audio::FfmpegSidecar& ffmpeg,
                               const ResolvedVideoOptions& options) {
    if (options.video_codec) return *options.video_codec;
    std::string listing;
    // A probe that cannot start leaves the listing empty: the fallback below.
    (void)tolvane::audio::stream_ffmpeg(ffmpeg, {"-hide_banner", "-encoders"},
                                        [&listing](std::string_view line) {
                                            // The sink gets lines one at a time, so the break is
                                            // put back for encoder_listed to split on.
                                            listing.append(line);
                                            listing.push_back('\n');
                                        });
    // Preference order decides, not the listing's: libopenh264 wins even when libx264 is listed
    // above it.
    for (const std::string_view encoder : PREFERENCE) {
        if (encoder_listed(listing, encoder)) return std::string(encoder);
    }
    return "mpeg4";
}

}  // namespace tolvane::export_::video
