/*
 * Runs a whole storyboard export, from chosen shots to the finished video file. The entry point
 * resolves the options, makes a work folder and passes both on in a RunContext; run_in then looks
 * up images, joins narration, places stills, matches their sizes and encodes. Narration comes
 * before placement because its length sets how long a shot's stills are held. Stills and
 * soundtrack segments grow in the same loop, which keeps pictures and sound aligned. Steps report
 * through progress events and a shared list of notes, and the folder is removed whether or not the
 * run succeeded.
 */
#include "export_video/storyboard_video_export.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "export/work_folder.hpp"
#include "export_audio/wav_concat.hpp"
#include "export_video/pair_switch.hpp"
#include "export_video/progress_events.hpp"
#include "export_video/run_context.hpp"
#include "export_video/shot_narration.hpp"
#include "export_video/size_matching.hpp"
#include "export_video/stills.hpp"
#include "export_video/video_encode.hpp"
#include "storyboard/still_file.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;
using export_::audio::SilenceSegment;
using export_::audio::WavFileSegment;
using export_::audio::WavSegment;

// Either image may be empty: the lookup found no still, or, for end, the shot names no end image.
struct ShotImages {
    std::optional<fs::path> start;
    std::optional<fs::path> end;
};

// The result has one entry per shot, in input order, so run_in can index it with the shot's own
// index. A lookup error ends the whole export, while a still that is simply not found leaves its
// entry empty.
Result<std::vector<ShotImages>> resolve_images(const ExportStoryboardVideoInput& input) {
    // One connection for every lookup, closed before the narration is assembled.
    storyboard::StoryboardDb db = TRY(storyboard::open_storyboard_db(input.project_id));
    std::vector<ShotImages> images;
    for (const StoryboardVideoShot& shot : input.shots) {
        ShotImages found;
        found.start =
            TRY(storyboard::rendered_still_file(db, input.project_id, shot.chosen_generation_id));
        if (shot.end_generation_id) {
            found.end =
                TRY(storyboard::rendered_still_file(db, input.project_id, *shot.end_generation_id));
        }
        images.push_back(std::move(found));
    }
    return images;
}

// The shot's stills for its hold, and the note of a pair that could not be shown whole.
void place_stills(const StoryboardVideoShot& shot, const ShotImages& images, std::size_t number,
                  double hold, std::uint32_t fps, std::vector<StillSegment>& stills,
                  std::vector<std::string>& notes) {
    // run_in skips shots with neither image, so the end image is certain to be there when the
    // start is missing.
    if (!images.start) {
        stills.push_back({*images.end, hold});
        notes.push_back(fmt::format(
            "Shot {}: the start image was missing, so the end image held the whole passage.",
            number));
        return;
    }
    if (!images.end) {
        stills.push_back({*images.start, hold});
        // A shot that asked for no end image is an ordinary single still and gets no note.
        if (shot.end_generation_id) {
            notes.push_back(fmt::format(
                "Shot {}: the end image was missing, so the start image held the whole passage.",
                number));
        }
        return;
    }
    // The two parts add up to the hold, so the shot stays as long as its sound: a 4 s hold
    // switched at 1.5 gives 1.5 and 2.5.
    if (const auto at = pair_switch_time(shot.end_switch_secs, shot.end_switch_ratio, fps, hold)) {
        stills.push_back({*images.start, *at});
        stills.push_back({*images.end, hold - *at});
        return;
    }
    stills.push_back({*images.start, hold});
    notes.push_back(fmt::format(
        "Shot {}: too short to show both pair images, so the start image held the whole passage.",
        number));
}

// Tells a soundtrack with real narration from one made of silence alone.
bool holds_wav(const std::vector<WavSegment>& segments) {
    return std::ranges::any_of(segments, [](const WavSegment& segment) {
        return std::holds_alternative<WavFileSegment>(segment);
    });
}

// Everything from the image lookup to the finished file, in the run's work folder.
Result<ExportStoryboardVideoResult> run_in(const RunContext& run,
                                           const ExportStoryboardVideoInput& input) {
    const ResolvedVideoOptions& options = run.options;
    Executor& blocking = run.ffmpeg.blocking;
    std::vector<std::string> notes;
    // Looks at the request, not the disk: a clip that later proves missing still makes the export
    // narrated.
    const bool narrated = std::ranges::any_of(
        input.shots, [](const StoryboardVideoShot& shot) { return !shot.clips.empty(); });
    const std::vector<ShotImages> images =
        TRY(on_blocking(blocking, [&input] { return resolve_images(input); }));
    emit_progress(run.run_id, "audio", "Assembling narration…", 0.0);

    std::vector<StillSegment> stills;
    std::vector<WavSegment> soundtrack_segments;
    std::uint64_t skipped = 0;
    for (std::size_t i = 0; i < input.shots.size(); ++i) {
        // Skipping before the narration step leaves the shot out of pictures and sound alike, and
        // its clips raise no notes.
        if (!images[i].start && !images[i].end) {
            ++skipped;
            continue;
        }
        const ShotNarration narration =
            TRY(assemble_shot_narration(run, input.project_id, i, input.shots[i], notes));
        if (narration.joined) {
            // The joined file includes the shot's pauses, so its length equals the hold given to
            // the stills.
            soundtrack_segments.emplace_back(WavFileSegment{*narration.joined});
        } else if (narrated) {
            // Silence stands in for a shot without narration, keeping sound and pictures in step.
            soundtrack_segments.emplace_back(SilenceSegment{options.default_shot_secs});
        }
        // The number is the shot's place in the input, so skipped shots still count in the notes.
        place_stills(input.shots[i], images[i], i + 1, narration.hold_secs, options.fps, stills,
                     notes);
    }

    // Runs before the emptiness check, which thus also covers a list emptied here, and before
    // matching, so dropped images are not converted.
    drop_stills_with_line_breaks(stills, notes);
    if (stills.empty()) {
        return std::unexpected(
            AppError::not_found("None of the selected shots have a rendered image to export."));
    }
    TRY(match_still_sizes(run, stills, notes));
    double total = 0;
    // Summed over the stills that remain; this total goes to the encoder and into the result.
    for (const StillSegment& still : stills) total += still.hold_secs;

    std::optional<fs::path> soundtrack;
    // When no clip could be joined, the segments are silence only and the video is encoded without
    // a soundtrack.
    if (narrated && holds_wav(soundtrack_segments)) {
        const fs::path joined = run.work_dir / "soundtrack.wav";
        TRY(on_blocking(blocking, [&] {
            return export_::audio::concat_wav_segments(soundtrack_segments, joined);
        }));
        soundtrack = joined;
    }
    TRY(encode_video(run, stills, total, soundtrack, input.output_path));
    return ExportStoryboardVideoResult{.output_path = input.output_path,
                                       .duration_secs = total,
                                       .shot_count = stills.size(),
                                       .skipped_count = skipped,
                                       .notes = std::move(notes)};
}

}  // namespace

// The result carries the notes and counts; an error from a step comes back unchanged once the work
// folder has been removed.
Result<ExportStoryboardVideoResult> export_storyboard_video(
    const ExportStoryboardVideoInput& input, const tolvane::audio::FfmpegSidecar& ffmpeg) {
    const ResolvedVideoOptions options = resolve_options(input.options);
    const std::optional<std::string> run_id = input.run_id;
    // Checked before the work folder is made, so an empty request leaves nothing to remove.
    if (input.shots.empty()) {
        return std::unexpected(AppError::invalid_input(
            "No shots to export. Add at least one shot with a chosen image."));
    }
    emit_progress(run_id, "preparing", "Resolving shots…", 0.0);
    WorkFolder work =
        TRY(on_blocking(ffmpeg.blocking, [] { return WorkFolder::create(ExportKind::Video); }));
    // RunContext holds references, so options, run_id and work must outlive run_in.
    const RunContext run{.ffmpeg = ffmpeg,
                         .run_id = run_id,
                         .options = options,
                         .work_dir = work.path(),
                         .run_token = work.run_token()};
    // Kept in a variable instead of using TRY, because an early return here would skip the removal
    // below. The removal's own outcome is ignored and cannot change the result.
    auto made = run_in(run, input);
    (void)on_blocking(ffmpeg.blocking, [&work]() -> Result<void> {
        work.remove();
        return {};
    });
    // Sent after the removal and on success only; a failed run ends without a closing event from
    // here.
    if (made) emit_progress(run_id, "done", "Export complete", 100.0);
    return made;
}

}  // namespace tolvane::export_::video
