/*
 * Builds the sound of one shot and from it the time its pictures stay up. The clips are first
 * surveyed on the blocking pool; those in another format are then converted one by one into the
 * work folder. Files and pauses are gathered in clip order and joined into one WAV, whose length
 * becomes the hold. The caller's notes gain a line for converted and one for missing clips.
 */
#include "export_video/shot_narration.hpp"

#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "audio/wav_header.hpp"
#include "audio/wav_normalize.hpp"
#include "export_audio/wav_concat.hpp"
#include "infra/paths.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;
using export_::audio::SilenceSegment;
using export_::audio::WavFileSegment;
using export_::audio::WavSegment;

// A clip found on disk, and whether its format needs the conversion.
struct ClipOnDisk {
    fs::path path;
    // Set by the survey and acted on in assemble_shot_narration, which then points path at the
    // converted copy.
    bool convert = false;
};

// clips stays parallel to the shot's clip list, with an empty entry for a missing file, so one
// index serves both.
struct ClipSurvey {
    // Per clip in order: the clip on disk, or none when missing.
    std::vector<std::optional<ClipOnDisk>> clips;
    std::size_t missing = 0;
};

bool needs_conversion(const Result<tolvane::audio::WavHeader>& header) {
    // An unreadable or zeroed header is left for the join to judge.
    if (!header || header->sample_rate == 0 || header->channels == 0 ||
        header->bits_per_sample == 0) {
        return false;
    }
    // One differing property is enough: 48000 Hz mono 16-bit is converted, 44100 Hz mono 16-bit is
    // used as it is.
    return header->sample_rate != 44100 || header->channels != 1 || header->bits_per_sample != 16;
}

ClipSurvey survey_clips(std::string_view project_id,
                        const std::vector<StoryboardVideoClip>& clips) {
    ClipSurvey survey;
    for (const StoryboardVideoClip& clip : clips) {
        const fs::path path = paths::project_audio_file_path(project_id, clip.audio_file_path);
        std::error_code error;
        // The error_code overload does not throw; a path that cannot be examined counts as
        // missing, as does a folder.
        if (!fs::is_regular_file(path, error)) {
            ++survey.missing;
            survey.clips.emplace_back();
            continue;
        }
        survey.clips.push_back(ClipOnDisk{
            .path = path, .convert = needs_conversion(tolvane::audio::read_wav_header(path))});
    }
    return survey;
}

void add_notes(std::size_t shot_number, std::size_t converted, std::size_t missing,
               std::vector<std::string>& notes) {
    if (converted > 0) {
        notes.push_back(fmt::format("Shot {}: converted {} {} to the export's audio format.",
                                    shot_number, converted,
                                    converted == 1 ? "narration clip" : "narration clips"));
    }
    if (missing > 0) {
        notes.push_back(fmt::format(
            "Shot {}: {} {} missing on disk and left out of the soundtrack.", shot_number, missing,
            missing == 1 ? "narration clip was" : "narration clips were"));
    }
}

}  // namespace

// Shot and clip indexes count from 0 in file names but shots from 1 in notes: index 2 writes
// shot_0002.wav and is reported as shot 3.
Result<ShotNarration> assemble_shot_narration(const RunContext& run, std::string_view project_id,
                                              std::size_t shot_index,
                                              const StoryboardVideoShot& shot,
                                              std::vector<std::string>& notes) {
    Executor& blocking = run.ffmpeg.blocking;
    // The lambda borrows locals by reference, which holds because on_blocking waits for it to end.
    ClipSurvey survey = TRY(on_blocking(
        blocking, [&]() -> Result<ClipSurvey> { return survey_clips(project_id, shot.clips); }));

    std::vector<WavSegment> segments;
    // Tracks real clips apart from segments, since pauses alone also fill the list.
    bool any_wav = false;
    std::size_t converted = 0;
    for (std::size_t j = 0; j < shot.clips.size(); ++j) {
        if (std::optional<ClipOnDisk>& clip = survey.clips[j]) {
            if (clip->convert) {
                const fs::path copy =
                    run.work_dir / fmt::format("clip_{:04}_{:03}.wav", shot_index, j);
                TRY(tolvane::audio::normalize_wav_44k(run.ffmpeg, clip->path, copy));
                // The join must read the copy; the project's own file is left untouched.
                clip->path = copy;
                ++converted;
            }
            segments.emplace_back(WavFileSegment{clip->path});
            any_wav = true;
        }
        const std::optional<double> pause = shot.clips[j].pause_after_secs;
        // A zero or negative pause adds no segment.
        if (pause && *pause > 0) segments.emplace_back(SilenceSegment{*pause});
    }
    add_notes(shot_index + 1, converted, survey.missing, notes);

    // With no clip on disk the pauses are dropped too: a lone missing clip with a 2 s pause holds
    // the default time, not 2 s.
    if (!any_wav) return ShotNarration{.hold_secs = run.options.default_shot_secs, .joined = {}};
    const fs::path joined = run.work_dir / fmt::format("shot_{:04}.wav", shot_index);
    const auto result = TRY(on_blocking(
        blocking, [&] { return export_::audio::concat_wav_segments(segments, joined); }));
    // Clips that hold no samples (a render of nothing) leave the shot its default time.
    if (result.duration_secs <= 0) {
        return ShotNarration{.hold_secs = run.options.default_shot_secs, .joined = {}};
    }
    return ShotNarration{.hold_secs = result.duration_secs, .joined = joined};
}

}  // namespace tolvane::export_::video
