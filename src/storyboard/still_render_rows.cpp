/*
 * Writes the life of a still's row: inserted as 'generating', perhaps given a new seed, then ended
 * as 'rendered' or 'error'. The later steps find the row by the id it was inserted with.
 */
#include "storyboard/still_render_rows.hpp"

#include "infra/time_format.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The status and schema version are literals, so row.status is ignored and 21 columns take 19
// bound values. After created_at (?16) comes the literal 1, then backend as ?17; a new column must
// keep the arguments in step.
Result<void> insert_still_render(StoryboardDb& db, const StoryboardShotGeneration& row) {
    return db.execute(
        "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, image_path, "
        "prompt_used, seed_used, width, height, style_lora, style_lora_strength, "
        "source_image_id, source_image_path, source_strength, refs_used, steps_used, "
        "created_at, schema_version, backend, workflow_id, workflow_hash) VALUES (?1, ?2, ?3, "
        "'generating', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 1, ?17, ?18, "
        "?19)",
        row.id, row.shot_id, row.project_id, row.image_path, row.prompt_used, row.seed_used,
        row.width, row.height, row.style_lora, row.style_lora_strength, row.source_image_id,
        row.source_image_path, row.source_strength, row.refs_used, row.steps_used, row.created_at,
        row.backend, row.workflow_id, row.workflow_hash);
}

// An id without a row changes nothing and still succeeds, since an UPDATE that matches no row is
// no error in SQLite.
Result<void> store_still_seed(StoryboardDb& db, std::string_view generation_id, std::int64_t seed) {
    return db.execute("UPDATE storyboard_shot_generations SET seed_used = ?1 WHERE id = ?2", seed,
                      generation_id);
}

// The width and height replace the requested size stored at insert.
Result<void> finish_still_render(StoryboardDb& db, std::string_view generation_id,
                                 const RenderedStill& still,
                                 std::chrono::system_clock::time_point rendered_at) {
    return db.execute(
        "UPDATE storyboard_shot_generations SET status = 'rendered', file_size = ?1, "
        "rendered_at = ?2, width = ?3, height = ?4 WHERE id = ?5",
        still.file_size, rfc3339_utc(rendered_at), still.width, still.height, generation_id);
}

// Only the status and message change; the image path and requested size stay on the row.
Result<void> fail_still_render(StoryboardDb& db, std::string_view generation_id,
                               std::string_view error_message) {
    return db.execute(
        "UPDATE storyboard_shot_generations SET status = 'error', error_message = ?1 WHERE id = ?2",
        error_message, generation_id);
}

}  // namespace tolvane::storyboard
