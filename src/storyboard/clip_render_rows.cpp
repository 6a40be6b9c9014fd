/*
 * Records the progress of a clip render in its row: inserted as 'generating', then set to
 * 'rendered' with its results or to 'error' with a message. Each step is one statement on the
 * caller's connection. The two updates find the row by id alone and do not look at the status they
 * replace, so the order of calls is the caller's to keep.
 */
#include "storyboard/clip_render_rows.hpp"

#include "infra/time_format.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The status and schema version are literals in the SQL, so a status set in the row passed in has
// no effect.
Result<void> insert_clip_render(StoryboardDb& db, const StoryboardShotVideoGeneration& row) {
    return db.execute(
        "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
        "prompt_used, seed_used, width, height, frames, fps, duration_secs, has_audio, "
        "first_frame_generation_id, last_frame_generation_id, refs_used, steps_used, created_at, "
        "schema_version, backend, workflow_id, workflow_hash) VALUES (?1, ?2, ?3, 'generating', "
        "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 1, ?17, ?18, ?19)",
        row.id, row.shot_id, row.project_id, row.prompt_used, row.seed_used, row.width, row.height,
        row.frames, row.fps, row.duration_secs, row.has_audio, row.first_frame_generation_id,
        row.last_frame_generation_id, row.refs_used, row.steps_used, row.created_at, row.backend,
        row.workflow_id, row.workflow_hash);
}

// A measurement the clip lacks keeps the value stored at insert: with width 1280 stored, none
// leaves 1280 and 1920 replaces it. Paths and file size are written as given.
Result<void> finish_clip_render(StoryboardDb& db, std::string_view clip_id,
                                const RenderedClip& clip,
                                std::chrono::system_clock::time_point rendered_at) {
    return db.execute(
        "UPDATE storyboard_shot_video_generations SET status = 'rendered', video_path = ?1, "
        "poster_path = ?2, file_size = ?3, rendered_at = ?4, width = COALESCE(?5, width), "
        "height = COALESCE(?6, height), has_audio = COALESCE(?7, has_audio), frames = "
        "COALESCE(?8, frames), duration_secs = COALESCE(?9, duration_secs) WHERE id = ?10",
        clip.video_path, clip.poster_path, clip.file_size, rfc3339_utc(rendered_at), clip.width,
        clip.height, clip.has_audio, clip.frames, clip.duration_secs, clip_id);
}

// Changes only the status and message; the other columns keep their values.
Result<void> fail_clip_render(StoryboardDb& db, std::string_view clip_id,
                              std::string_view error_message) {
    return db.execute(
        "UPDATE storyboard_shot_video_generations SET status = 'error', error_message = ?1 WHERE "
        "id = ?2",
        error_message, clip_id);
}

}  // namespace tolvane::storyboard
