/*
 * Ends renders left 'generating' by an earlier process and records the prompt ids that make their
 * cancelling possible. The sweep visits three media tables over one connection, first collecting
 * the prompt ids of the matching rows, then marking those rows as errors. Both statements share
 * one row condition, so they agree on what counts as interrupted.
 */
#include "storyboard/interrupted_renders.hpp"

#include <array>

#include "infra/time_format.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

constexpr std::array<MediaTable, 3> MEDIA_TABLES = {
    MediaTable::ShotStill,
    MediaTable::ShotClip,
    MediaTable::ReferenceImage,
};

std::string table_name(MediaTable table) {
    switch (table) {
        case MediaTable::ShotStill:
            return "storyboard_shot_generations";
        case MediaTable::ShotClip:
            return "storyboard_shot_video_generations";
        case MediaTable::ReferenceImage:
            return "asset_reference_images";
    }
    return {};
}

// ?1 and ?2 mean the same in both statements that append this. julianday compares instants, not
// text, so differing timestamp formats still order correctly; a created_at it cannot parse yields
// NULL and the row is left alone.
constexpr std::string_view INTERRUPTED_ROWS =
    " WHERE project_id = ?1 AND status = 'generating' AND julianday(created_at) < julianday(?2)";

}  // namespace

Result<SweptRenders> sweep_interrupted_renders(std::string_view project_id,
                                               std::chrono::system_clock::time_point started_at) {
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    const std::string before = rfc3339_utc(started_at);
    SweptRenders swept;
    for (const MediaTable table : MEDIA_TABLES) {
        const std::string name = table_name(table);
        // Has to run before the UPDATE, which changes the status this condition looks for.
        auto prompts =
            TRY(db.prepare("SELECT comfy_prompt_id FROM " + name + std::string(INTERRUPTED_ROWS) +
                           " AND comfy_prompt_id IS NOT NULL"));
        TRY(prompts.bind_all(project_id, before));
        while (TRY(prompts.step()) == sqlite::Step::Row) {
            swept.prompt_ids.push_back(prompts.column_text(0));
        }
        // The message is ?3, though it comes first in the text, because the shared condition owns
        // ?1 and ?2.
        TRY(db.execute("UPDATE " + name + " SET status = 'error', error_message = ?3" +
                           std::string(INTERRUPTED_ROWS),
                       project_id, before, INTERRUPTED_MESSAGE));
        swept.rows += db.changes();
    }
    return swept;
}

sqlite::SqlResult<void> keep_comfy_prompt_id(StoryboardDb& db, MediaTable table,
                                             std::string_view project_id, std::string_view row_id,
                                             std::string_view prompt_id) {
    return db.execute("UPDATE " + table_name(table) +
                          " SET comfy_prompt_id = ?1 WHERE id = ?2 AND project_id = ?3",
                      prompt_id, row_id, project_id);
}

}  // namespace tolvane::storyboard
