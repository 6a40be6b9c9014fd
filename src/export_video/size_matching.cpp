/*
 * Brings a mixed set of stills to one frame size and pixel format before they are encoded. The
 * headers are probed on the blocking pool and compared; if they differ, ffmpeg writes a copy of
 * each still and the list entry is redirected to it. Holds and order do not change.
 */
#include "export_video/size_matching.hpp"

#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "export_video/png_header.hpp"
#include "export_video/progress_events.hpp"
#include "infra/utf8.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;

// The scale keeps the aspect ratio and the pad fills the rest: a 1000x1000 still in a 1920x1080
// frame becomes 1080x1080 with 420 black pixels on either side.
std::vector<std::string> conversion_args(const ResolvedVideoOptions& options, const fs::path& still,
                                         const fs::path& output) {
    std::vector<std::string> args = {"-nostdin", "-y"};
    std::ranges::move(tolvane::audio::ffmpeg_input_args(still), std::back_inserter(args));
    args.insert(args.end(),
                {"-vf",
                 fmt::format("scale={w}:{h}:force_original_aspect_ratio=decrease,"
                             "pad={w}:{h}:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,format=rgb24",
                             fmt::arg("w", options.width), fmt::arg("h", options.height)),
                 "-frames:v", "1", tolvane::audio::ffmpeg_path_text(output)});
    return args;
}

}  // namespace

Result<void> match_still_sizes(const RunContext& run, std::vector<StillSegment>& stills,
                               std::vector<std::string>& notes) {
    const auto facts =
        TRY(on_blocking(run.ffmpeg.blocking, [&stills]() -> Result<std::vector<PngHeaderFacts>> {
            std::vector<PngHeaderFacts> probed;
            for (const StillSegment& still : stills) probed.push_back(probe_png_header(still.path));
            return probed;
        }));
    const auto indexes = stills_to_match(facts);
    if (!indexes) return {};
    // The percent of -1 lies outside the 0 to 100 range of the other stages.
    emit_progress(run.run_id, "preparing", "Matching image sizes…", -1.0);
    for (const std::size_t i : *indexes) {
        const fs::path output = run.work_dir / fmt::format("norm_{:04}.png", i);
        const tolvane::audio::FfmpegOutput converted = TRY(tolvane::audio::run_ffmpeg(
            run.ffmpeg, conversion_args(run.options, stills[i].path, output)));
        std::error_code error;
        // A successful exit is not enough; the copy must also exist before the list points at it.
        if (!converted.success || !fs::is_regular_file(output, error)) {
            return std::unexpected(AppError::internal(
                fmt::format("couldn't match a still's size for export ({})",
                            utf8::to_lossy(stills[i].path.filename().native()))));
        }
        // An error on a later still leaves earlier entries already redirected, so the list is not
        // to be reused after a failure.
        stills[i].path = output;
    }
    notes.push_back(fmt::format(
        "Matched {} {} to the export size — they were not all the same size and format.",
        indexes->size(), indexes->size() == 1 ? "still image" : "still images"));
    return {};
}

}  // namespace tolvane::export_::video
