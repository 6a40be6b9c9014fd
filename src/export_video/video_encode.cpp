/*
 * Writes the still list, picks an encoder, runs ffmpeg once into a part file and moves that file
 * onto the output. encode_video drives the steps, and encode_args turns the resolved options and
 * file paths into the command line without touching the disk. The list lives in the work folder
 * while the part file sits beside the output, so the two are handled separately. Disk work goes
 * through on_blocking, and a step that fails before the run returns through TRY without starting
 * ffmpeg.
 */
#include "export_video/video_encode.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "export/work_folder.hpp"
#include "export_video/concat_list.hpp"
#include "export_video/encoder_pick.hpp"
#include "export_video/out_time.hpp"
#include "export_video/progress_events.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;

Result<void> write_concat_list(const fs::path& path, const std::string& list) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected(AppError::io_from_errno());
    out << list;
    // The stream buffers what it is given, so a full disk may show only at this flush. Without it
    // the failure would fall to the destructor, which reports nothing.
    out.flush();
    if (!out) return std::unexpected(AppError::io_from_errno());
    return {};
}

// Drops its own error so that the caller's failure is the one reported. A file that was never
// created counts as no error.
void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

// ffmpeg applies options to the file that follows them, so the order matters: the list and its
// options, then the soundtrack as second input, then maps and codecs, and the part file last.
std::vector<std::string> encode_args(const ResolvedVideoOptions& options, const EncodeFiles& files,
                                     const std::string& encoder) {
    // The list's entries are absolute paths, read under the same whitelist as the list.
    std::vector<std::string> args = {"-nostdin",
                                     "-y",
                                     "-f",
                                     "concat",
                                     "-safe",
                                     "0",
                                     "-protocol_whitelist",
                                     "file,pipe",
                                     "-i",
                                     tolvane::audio::ffmpeg_path_text(files.concat_list)};
    if (files.soundtrack) {
        std::ranges::move(tolvane::audio::ffmpeg_input_args(*files.soundtrack),
                          std::back_inserter(args));
    }
    // Progress goes to standard output as key=value lines, which encode_video parses.
    args.insert(args.end(), {"-progress", "pipe:1", "-nostats", "-map", "0:v:0"});
    // Input 1 exists only when a soundtrack was added above; mapping it without one would make
    // ffmpeg fail.
    if (files.soundtrack) args.insert(args.end(), {"-map", "1:a:0"});
    // Fits each still inside the frame without distortion and fills the rest with black. At
    // 1920x1080, a 1000x1000 still becomes 1080x1080 with (1920-1080)/2 = 420 black columns on
    // either side.
    args.insert(args.end(),
                {"-vf",
                 fmt::format("scale={w}:{h}:force_original_aspect_ratio=decrease,"
                             "pad={w}:{h}:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,fps={f},"
                             "format=yuv420p",
                             fmt::arg("w", options.width), fmt::arg("h", options.height),
                             fmt::arg("f", options.fps)),
                 "-r", std::to_string(options.fps), "-c:v", encoder, "-b:v", "6000k", "-pix_fmt",
                 "yuv420p"});
    // The output stops with whichever of picture and sound ends first.
    if (files.soundtrack) {
        args.insert(args.end(), {"-c:a", options.audio_codec, "-b:a", "192k", "-shortest"});
    }
    args.insert(args.end(),
                {"-movflags", "+faststart", tolvane::audio::ffmpeg_path_text(files.part)});
    return args;
}

// Appends to the whole name, so "clip.mp4" with token "a1" gives "clip.mp4.a1.part.mp4". The final
// ".mp4" matters because encode_args names no output format and ffmpeg infers it from the
// extension.
fs::path part_file_path(const fs::path& output, const std::string& run_token) {
    return fs::path(output.native() + "." + run_token + ".part.mp4");
}

Result<void> encode_video(const RunContext& run, std::span<const StillSegment> stills,
                          double total_secs, const std::optional<fs::path>& soundtrack,
                          const fs::path& output) {
    Executor& blocking = run.ffmpeg.blocking;
    const fs::path list = run.work_dir / "frames.txt";
    TRY(on_blocking(blocking, [&] { return write_concat_list(list, build_concat_list(stills)); }));
    const std::string encoder = pick_video_encoder(run.ffmpeg, run.options);
    // On failure this returns an empty path, so the part file is then derived from the output as
    // given.
    std::error_code error;
    const fs::path destination = fs::absolute(output, error);
    const EncodeFiles files{.concat_list = list,
                            .soundtrack = soundtrack,
                            .part = part_file_path(error ? output : destination, run.run_token)};

    // Comes before the run, so the part file is noted before ffmpeg can create it.
    TRY(on_blocking(blocking, [&] { return note_part_file(run.work_dir, files.part); }));
    emit_progress(run.run_id, "encoding", "Encoding video…", 0.0);
    // A nonzero exit is not an error at this point: it comes back in `ended` and is judged below.
    // Lines without a time send no event, and a total of zero never reaches the percentage.
    const tolvane::audio::FfmpegOutput ended = TRY(tolvane::audio::stream_ffmpeg(
        run.ffmpeg, encode_args(run.options, files, encoder),
        [&run, total_secs](std::string_view line) {
            const std::optional<double> encoded = parse_out_time(line);
            if (encoded && total_secs > 0) {
                emit_progress(run.run_id, "encoding", std::nullopt,
                              encoding_percent(*encoded, total_secs));
            }
        }));
    return on_blocking(blocking, [&]() -> Result<void> {
        if (!ended.success) {
            remove_quietly(files.part);
            return std::unexpected(tolvane::audio::failed_run(
                fmt::format("ffmpeg exited with status {}", ended.status), ended));
        }
        std::error_code renamed;
        // Both names are in one folder, so the move stays on one file system and needs no copy.
        fs::rename(files.part, output, renamed);
        if (renamed) {
            remove_quietly(files.part);
            return std::unexpected(AppError::internal(
                fmt::format("couldn't move the finished video into place: {}", renamed.message())));
        }
        return {};
    });
}

}  // namespace tolvane::export_::video
