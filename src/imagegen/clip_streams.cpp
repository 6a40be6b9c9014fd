#include "imagegen/clip_streams.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "imagegen/ffmpeg_sidecar.hpp"
#include "infra/regex.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

// ffmpeg describes each input stream on a line of its own:
//   Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive),
//   320x176 [SAR 1:1 DAR 20:11], 85 kb/s, 24 fps, ...
// The size is the field after a comma that is only "{width}x{height}" up to a
// space or comma; codec tags in parentheses ("0x31637661") never follow a comma.
const regex::Regex& video_line() {
    static const regex::Regex pattern =
        regex::Regex::compile_constant(R"(Stream #0:\d+.*: Video: .*?, (\d+)x(\d+)(?=[ ,]|$))");
    return pattern;
}

const regex::Regex& audio_line() {
    static const regex::Regex pattern =
        regex::Regex::compile_constant(R"(Stream #0:\d+.*: Audio: )");
    return pattern;
}

std::optional<std::int32_t> side(std::string_view digits) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

std::string_view last_line(std::string_view text) {
    const std::size_t feed = text.rfind('\n');
    return feed == std::string_view::npos ? text : text.substr(feed + 1);
}

}  // namespace

TextResult<ClipStreams> probe_clip_streams(const fs::path& ffmpeg, const fs::path& clip) {
    // An absolute path, so a name beginning with "-" never reads as an option.
    std::error_code error;
    const ChildEnd ended = TRY(run_ffmpeg_sidecar(
        ffmpeg, {"-hide_banner", "-nostdin", "-i", fs::absolute(clip, error).string()}));
    std::optional<ClipStreams> streams;
    bool has_audio = false;
    std::string_view rest = ended.output_tail;
    while (!rest.empty()) {
        const std::size_t feed = rest.find('\n');
        const std::string_view line = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
        if (audio_line().is_match(line)) has_audio = true;
        if (streams) continue;
        if (const auto video = video_line().find(line)) {
            const auto width = side(video->group(1));
            const auto height = side(video->group(2));
            if (width && height) streams = ClipStreams{*width, *height, false};
        }
    }
    if (!streams) {
        return std::unexpected("ffmpeg found no video stream in the clip: " +
                               std::string(last_line(ended.output_tail)));
    }
    streams->has_audio = has_audio;
    return *streams;
}

}  // namespace tolvane::imagegen
