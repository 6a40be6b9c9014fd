#pragma once
// The storyboard_shot_video_generations rows a shot clip's run writes, all on
// the caller's connection by id: the 'generating' row inserted before the
// render and how the run ends it.
//
// Errors: DatabaseError with SQLite's text. Threads: the connection's.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The run's row, inserted 'generating' with these of its fields: id, shot,
// project, prompt_used, seed_used, the size asked of the model, frames, fps,
// duration_secs, has_audio, the first and last frames, refs_used,
// steps_used, created_at, backend and the workflow; the others keep the
// table's defaults.
Result<void> insert_clip_render(StoryboardDb& db, const StoryboardShotVideoGeneration& row);

// The stored clip: its file names, byte size, and the size, sound, frame
// count and length of its streams; a stream fact left none keeps what the row
// was inserted with.
struct RenderedClip {
    std::string video_path;
    std::optional<std::string> poster_path;
    std::int64_t file_size = 0;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<bool> has_audio;
    std::optional<std::int64_t> frames;
    std::optional<double> duration_secs;
};

Result<void> finish_clip_render(StoryboardDb& db, std::string_view clip_id,
                                const RenderedClip& clip,
                                std::chrono::system_clock::time_point rendered_at);

// Status 'error' with its text.
Result<void> fail_clip_render(StoryboardDb& db, std::string_view clip_id,
                              std::string_view error_message);

}  // namespace tolvane::storyboard
