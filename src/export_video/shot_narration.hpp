#pragma once
// One shot's narration joined into the work folder's "shot_NNNN.wav": each
// clip resolved in the project's audio folder; a clip that is not there is
// counted as missing and left out (its pause still counts); a clip in another
// format than 44.1 kHz mono 16-bit is converted first ("clip_NNNN_MMM.wav").
// The joined length, its pauses included, is the shot's hold; a shot with no
// clip on disk, or whose join has no length, holds the default time and has
// no WAV. Notes tell of converted
// and missing clips, numbering shots from 1.
//
// Errors: the conversion's (tolvane::audio::normalize_wav_44k) and the join's
// (export_::audio::concat_wav_segments), unchanged.
// Threads: the run's task (the file work goes to the blocking pool).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/records.hpp"
#include "export_video/run_context.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::video {

struct ShotNarration {
    double hold_secs = 0;
    // The joined WAV; none when no clip was on disk.
    std::optional<std::filesystem::path> joined;
};

Result<ShotNarration> assemble_shot_narration(const RunContext& run, std::string_view project_id,
                                              std::size_t shot_index,
                                              const StoryboardVideoShot& shot,
                                              std::vector<std::string>& notes);

}  // namespace tolvane::export_::video
