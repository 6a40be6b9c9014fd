/*
 * Reads, lists, deletes and chooses a shot's video clips. Most operations hand clips_table() to
 * the shared media-row statements, which lets them work on this table, and full rows come back
 * through video_generation_from_row. Its reads follow COLUMN_NAMES by position, so the select list
 * and the reader must change together. The choice itself is stored on the shot's row, which is why
 * deleting a clip and choosing one both also write to storyboard_shots.
 */
#include "storyboard/shot_videos.hpp"

#include <array>

#include <fmt/format.h>

#include "infra/time_format.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/shot_media_rows.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

using sqlite::Step;

// The order here is the order of the reads in video_generation_from_row. A new column needs its
// name here and its read at the same position there.
constexpr std::array<std::string_view, 25> COLUMN_NAMES = {
    "id",
    "shot_id",
    "project_id",
    "status",
    "video_path",
    "poster_path",
    "prompt_used",
    "seed_used",
    "width",
    "height",
    "frames",
    "fps",
    "duration_secs",
    "has_audio",
    "first_frame_generation_id",
    "last_frame_generation_id",
    "refs_used",
    "steps_used",
    "file_size",
    "error_message",
    "created_at",
    "rendered_at",
    "backend",
    "workflow_id",
    "workflow_hash",
};

constexpr std::array<std::string_view, 3> CLIP_FILE_COLUMNS = {"shot_id", "video_path",
                                                               "poster_path"};

// The clip's table for the shared statements; the full-row columns are this
// file's own.
const ShotMediaTable& clips_table() {
    // Built on the first call and then shared; initialising a local static is thread-safe, so
    // concurrent first calls are fine.
    static const ShotMediaTable table{"storyboard_shot_video_generations",
                                      video_generation_columns(), CLIP_FILE_COLUMNS,
                                      Thumbnails::None};
    return table;
}

}  // namespace

const std::string& video_generation_columns() {
    // A local static is ready whenever it is first asked for, even from clips_table() while that
    // builds its own static.
    static const std::string text = column_list(COLUMN_NAMES);
    return text;
}

Result<StoryboardShotVideoGeneration> video_generation_from_row(const sqlite::Statement& row) {
    // Each read takes the next column, so these lines may not be reordered: fps, for instance, is
    // the twelfth name and the twelfth read. Swapping two reads of one type would still compile
    // and would silently exchange their values.
    RowReader read(row, COLUMN_NAMES);
    StoryboardShotVideoGeneration v;
    v.id = TRY(read.text());
    v.shot_id = TRY(read.text());
    v.project_id = TRY(read.text());
    v.status = TRY(read.text());
    v.video_path = TRY(read.optional_text());
    v.poster_path = TRY(read.optional_text());
    v.prompt_used = TRY(read.optional_text());
    // Seeds and file sizes are read as 64-bit values, unlike the pixel sizes and counts around
    // them.
    v.seed_used = TRY(read.optional_int64());
    v.width = TRY(read.optional_int32());
    v.height = TRY(read.optional_int32());
    v.frames = TRY(read.optional_int32());
    // Not optional, unlike the sizes and frame count before it: a row must hold an fps even while
    // those are still empty.
    v.fps = TRY(read.int32());
    v.duration_secs = TRY(read.optional_number());
    v.has_audio = TRY(read.flag());
    v.first_frame_generation_id = TRY(read.optional_text());
    v.last_frame_generation_id = TRY(read.optional_text());
    v.refs_used = TRY(read.int32());
    v.steps_used = TRY(read.optional_int32());
    v.file_size = TRY(read.optional_int64());
    v.error_message = TRY(read.optional_text());
    v.created_at = TRY(read.text());
    v.rendered_at = TRY(read.optional_text());
    v.backend = TRY(read.text());
    v.workflow_id = TRY(read.optional_text());
    v.workflow_hash = TRY(read.optional_text());
    // Runs last because it works on the filled record, after the ids and stored paths have been
    // read.
    attach_file_paths(v);
    return v;
}

Result<StoryboardShotVideoGeneration> load_video_generation(StoryboardDb& db,
                                                            std::string_view project_id,
                                                            std::string_view clip_id) {
    // A missing row is already an error here, so the conversion below has a row to read.
    const auto row = TRY(select_media_row(db, clips_table(), project_id, clip_id));
    return video_generation_from_row(row);
}

Result<std::vector<StoryboardShotVideoGeneration>> list_shot_video_generations(
    std::string_view project_id, std::string_view shot_id) {
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    auto select = TRY(select_shot_media_rows(db, clips_table(), project_id, shot_id));
    // Each row goes through the same positional reader as a single load.
    return collect_rows(select, video_generation_from_row);
}

Result<std::filesystem::path> shot_video_generation_file(std::string_view project_id,
                                                         std::string_view clip_id) {
    return media_row_file(clips_table(), project_id, clip_id);
}

Result<void> delete_shot_video_generation(std::string_view project_id, std::string_view clip_id) {
    // The shared delete knows nothing of the shot's chosen clip, so that step is passed in and
    // runs on the delete's own connection.
    return delete_media_row(clips_table(), project_id, clip_id, [&](StoryboardDb& db) {
        // Matches on the pointer, not on a shot id, so the caller need not know which shot had
        // chosen the clip. If none had, no row changes and the delete goes on.
        return db.execute(
            "UPDATE storyboard_shots SET chosen_video_generation_id = NULL WHERE "
            "chosen_video_generation_id = ?1 AND project_id = ?2",
            clip_id, project_id);
    });
}

Result<void> set_shot_chosen_video_generation(std::string_view project_id, std::string_view shot_id,
                                              const std::optional<std::string>& clip_id,
                                              const Clock& clock) {
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    // Clearing the choice needs no clip check and goes straight to the update.
    if (clip_id) {
        // Matching id, shot and project together gives an unknown clip and another shot's clip the
        // same answer.
        auto select = TRY(db.prepare(
            "SELECT status FROM storyboard_shot_video_generations WHERE id = ?1 AND shot_id = ?2 "
            "AND project_id = ?3"));
        TRY(select.bind_all(*clip_id, shot_id, project_id));
        if (TRY(select.step()) == Step::Done) {
            return std::unexpected(
                AppError::invalid_input("that clip does not belong to this shot"));
        }
        // A one-name list for this one-column select, so that a bad stored value is reported under
        // its column's name.
        constexpr std::array<std::string_view, 1> STATUS = {"status"};
        RowReader read(select, STATUS);
        const std::string status = TRY(read.text());
        if (status != "rendered") {
            return std::unexpected(AppError::invalid_input("that clip has not finished rendering"));
        }
    }
    // With no clip id this binds NULL, so setting and clearing share one statement.
    TRY(
        db.execute("UPDATE storyboard_shots SET chosen_video_generation_id = ?1, updated_at = ?2 "
                   "WHERE id = ?3 AND project_id = ?4",
                   clip_id, rfc3339_utc(clock.now()), shot_id, project_id));
    // SQLite counts matched rows even when their values stay the same, so choosing the same clip
    // again still counts as one, and zero means no such shot in the project. When clearing, this
    // is the only check that the shot exists.
    if (db.changes() == 0) {
        return std::unexpected(AppError::not_in_project(fmt::format("shot {} not found", shot_id)));
    }
    return {};
}

}  // namespace tolvane::storyboard
