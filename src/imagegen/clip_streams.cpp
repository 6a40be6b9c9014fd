#include "imagegen/clip_streams.hpp"

#include <sys/wait.h>

#include <charconv>
#include <string_view>
#include <system_error>
#include <utility>

#include "imagegen/ffmpeg_sidecar.hpp"
#include "infra/regex.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

// ffmpeg describes each input stream on a line of its own:
//   Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive),
//   320x176 [SAR 1:1 DAR 20:11], 85 kb/s, 24 fps, ...
// The codec is the word after "Video: "; the size is the field after a comma
// that is only "{width}x{height}" up to a space or comma (codec tags in
// parentheses, "0x31637661", never follow a comma). The input's lines come
// before those of the output, so the first such line is the input's.
const regex::Regex& video_line() {
    static const regex::Regex pattern = regex::Regex::compile_constant(
        R"(Stream #0:\d+.*: Video: (\w+).*?, (\d+)x(\d+)(?=[ ,]|$))");
    return pattern;
}

const regex::Regex& frame_rate() {
    static const regex::Regex pattern =
        regex::Regex::compile_constant(R"(, (\d+(?:\.\d+)?) fps(?=[ ,]|$))");
    return pattern;
}

const regex::Regex& audio_line() {
    static const regex::Regex pattern =
        regex::Regex::compile_constant(R"(Stream #0:\d+.*: Audio: )");
    return pattern;
}

// The count in ffmpeg's last progress line, "frame=  124 fps=0.0 ...".
const regex::Regex& frame_count() {
    static const regex::Regex pattern = regex::Regex::compile_constant(R"(frame= *(\d+) )");
    return pattern;
}

template <class Number>
std::optional<Number> number(std::string_view digits) {
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

std::string_view last_line(std::string_view text) {
    const std::size_t feed = text.rfind('\n');
    return feed == std::string_view::npos ? text : text.substr(feed + 1);
}

std::optional<std::int32_t> last_frame_count(std::string_view output) {
    const std::size_t last = output.rfind("frame=");
    if (last == std::string_view::npos) return std::nullopt;
    const auto found = frame_count().find(output, last);
    if (!found) return std::nullopt;
    const std::string_view digits = found->group(1);
    if (digits == "0") return 0;
    return number<std::int32_t>(digits);
}

struct VideoLine {
    std::string codec;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<double> rate;
};

std::optional<VideoLine> read_video_line(std::string_view line) {
    const auto video = video_line().find(line);
    if (!video) return std::nullopt;
    const auto width = number<std::int32_t>(video->group(2));
    const auto height = number<std::int32_t>(video->group(3));
    if (!width || !height) return std::nullopt;
    VideoLine read{std::string(video->group(1)), *width, *height, std::nullopt};
    if (const auto rate = frame_rate().find(line)) read.rate = number<double>(rate->group(1));
    return read;
}

}  // namespace

std::expected<ClipStreams, ClipProbeError> probe_clip_streams(const fs::path& ffmpeg,
                                                              const fs::path& clip) {
    // An absolute path, so a name beginning with "-" never reads as an option.
    std::error_code error;
    auto ran = run_ffmpeg_sidecar(
        ffmpeg, {"-hide_banner", "-nostdin", "-i", fs::absolute(clip, error).string(), "-map",
                 "0:v:0", "-c", "copy", "-f", "null", "-"});
    if (!ran)
        return std::unexpected(ClipProbeError{ClipProbeCause::Unread, std::move(ran).error()});
    const std::string_view output = ran->output_tail;
    std::optional<VideoLine> video;
    bool has_audio = false;
    std::string_view rest = output;
    while (!rest.empty()) {
        const std::size_t feed = rest.find('\n');
        const std::string_view line = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
        if (audio_line().is_match(line)) has_audio = true;
        if (!video) video = read_video_line(line);
    }
    const std::string last(last_line(output));
    const std::optional<std::int32_t> frames = last_frame_count(output);
    if (!video || frames == 0) {
        return std::unexpected(ClipProbeError{ClipProbeCause::NoVideoStream,
                                              "ffmpeg found no video stream in the clip: " + last});
    }
    if (!frames || !WIFEXITED(ran->status)) {
        return std::unexpected(ClipProbeError{
            ClipProbeCause::Unread, "ffmpeg ended without counting the clip's frames: " + last});
    }
    if (*frames == 1) {
        return std::unexpected(
            ClipProbeError{ClipProbeCause::SingleFrame,
                           "the clip's video stream is a single frame (" + video->codec + ")"});
    }
    ClipStreams streams{video->width, video->height, has_audio, *frames, std::nullopt};
    if (video->rate) streams.duration_secs = *frames / *video->rate;
    return streams;
}

}  // namespace tolvane::imagegen
