/*
 * Builds one ffmpeg command line from an encode job and runs it, turning an unsuccessful exit into
 * an error. The argument builder runs nothing, so the command can be examined without the sidecar.
 */
#include "audio/aac_encode.hpp"

#include <fmt/format.h>

#include "infra/log.hpp"
#include "infra/utf8.hpp"

namespace tolvane::audio {

// Input order fixes the stream numbers used below: the WAV is input 0, the chapter file 1 and the
// optional cover 2. Adding an input before these means renumbering each map option.
std::vector<std::string> build_aac_args(const AacEncodeJob& job) {
    std::vector<std::string> args{"-nostdin", "-y"};
    const auto add_input = [&args](const std::filesystem::path& path) {
        for (std::string& arg : ffmpeg_input_args(path)) args.push_back(std::move(arg));
    };
    add_input(job.wav);
    add_input(job.chapters);
    if (job.cover) add_input(*job.cover);
    args.insert(args.end(), {"-map", "0:a"});
    // The chapter file is always the second input, so the cover is input 2.
    if (job.cover) args.insert(args.end(), {"-map", "2:v"});
    // Both tags and chapters are taken from input 1. A bitrate_kbps of 96 becomes "96k".
    args.insert(args.end(), {"-map_metadata", "1", "-map_chapters", "1", "-c:a", "aac", "-b:a",
                             fmt::format("{}k", job.bitrate_kbps)});
    if (job.cover) args.insert(args.end(), {"-c:v", "mjpeg", "-disposition:v", "attached_pic"});
    // ffmpeg applies output options to the file named after them, so the output path must stay
    // last.
    args.insert(args.end(),
                {"-movflags", "+faststart", "-f", "ipod", ffmpeg_path_text(job.output)});
    return args;
}

Result<void> encode_aac(const FfmpegSidecar& ffmpeg, const AacEncodeJob& job,
                        const std::filesystem::path& destination, std::size_t chapter_count) {
    log::info(FFMPEG_LOG_TARGET,
              "tolvane-ffmpeg encode_aac → {} ({} kbps, {} chapter(s), cover={})",
              utf8::to_lossy(destination.native()), job.bitrate_kbps, chapter_count,
              job.cover.has_value());
    const FfmpegOutput ran = TRY(run_ffmpeg(ffmpeg, build_aac_args(job)));
    // A book with no room on its disk fails as the WAV export's own writes do.
    if (!ran.success) return std::unexpected(failed_output("AAC encoding failed", ran));
    return {};
}

}  // namespace tolvane::audio
