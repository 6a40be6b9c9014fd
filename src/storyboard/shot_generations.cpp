/*
 * Reads, lists and deletes the still rows of shots, and finds a still's file. Full rows share one
 * column list and one decoder, which also fills in the file paths, while the statements common to
 * shot media are driven by the table description from stills_table. The two narrow reads, for a
 * keyframe and for a stored size, run their own SELECT and treat a missing row as no value instead
 * of an error.
 */
#include "storyboard/shot_generations.hpp"

#include <array>

#include "storyboard/row_reader.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/shot_media_rows.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

// The order is a contract with shot_generation_from_row, which reads by position. A new column
// needs its name here and its read there at the same place; otherwise every later field takes its
// neighbour's value or fails to decode.
constexpr std::array<std::string_view, 24> COLUMN_NAMES = {
    "id",
    "shot_id",
    "project_id",
    "status",
    "image_path",
    "prompt_used",
    "negative_prompt_used",
    "seed_used",
    "width",
    "height",
    "file_size",
    "style_lora",
    "style_lora_strength",
    "source_image_id",
    "source_image_path",
    "source_strength",
    "refs_used",
    "steps_used",
    "error_message",
    "created_at",
    "rendered_at",
    "backend",
    "workflow_id",
    "workflow_hash",
};

constexpr std::array<std::string_view, 2> STILL_FILE_COLUMNS = {"shot_id", "image_path"};

constexpr std::array<std::string_view, 5> KEYFRAME_COLUMNS = {"shot_id", "status", "image_path",
                                                              "width", "height"};

// The still's table for the shared statements; the full-row columns are
// this file's own.
const ShotMediaTable& stills_table() {
    // A function-local static is built on the first call, so it does not depend on the
    // initialisation order of other files, and concurrent first calls are safe under the language
    // rules.
    static const ShotMediaTable table{"storyboard_shot_generations", shot_generation_columns(),
                                      STILL_FILE_COLUMNS, Thumbnails::Beside};
    return table;
}

}  // namespace

const std::string& shot_generation_columns() {
    static const std::string text = column_list(COLUMN_NAMES);
    return text;
}

Result<StoryboardShotGeneration> shot_generation_from_row(const sqlite::Statement& row) {
    // The optional_ reads let a NULL column through as an unset field; the plain ones, such as
    // refs_used and backend, are for columns that must hold a value.
    RowReader read(row, COLUMN_NAMES);
    StoryboardShotGeneration g;
    g.id = TRY(read.text());
    g.shot_id = TRY(read.text());
    g.project_id = TRY(read.text());
    g.status = TRY(read.text());
    g.image_path = TRY(read.optional_text());
    g.prompt_used = TRY(read.optional_text());
    g.negative_prompt_used = TRY(read.optional_text());
    g.seed_used = TRY(read.optional_int64());
    g.width = TRY(read.optional_int32());
    g.height = TRY(read.optional_int32());
    g.file_size = TRY(read.optional_int64());
    g.style_lora = TRY(read.optional_text());
    g.style_lora_strength = TRY(read.optional_number());
    g.source_image_id = TRY(read.optional_text());
    g.source_image_path = TRY(read.optional_text());
    g.source_strength = TRY(read.optional_number());
    g.refs_used = TRY(read.int32());
    g.steps_used = TRY(read.optional_int32());
    g.error_message = TRY(read.optional_text());
    g.created_at = TRY(read.text());
    g.rendered_at = TRY(read.optional_text());
    g.backend = TRY(read.text());
    g.workflow_id = TRY(read.optional_text());
    g.workflow_hash = TRY(read.optional_text());
    // Comes last because the paths are computed from id, shot_id and image_path, which must
    // already be read.
    attach_file_paths(g);
    return g;
}

Result<StoryboardShotGeneration> load_shot_generation(StoryboardDb& db, std::string_view project_id,
                                                      std::string_view generation_id) {
    // The statement stays in a local because the decoder reads the columns from its current row.
    const auto row = TRY(select_media_row(db, stills_table(), project_id, generation_id));
    return shot_generation_from_row(row);
}

Result<std::vector<StoryboardShotGeneration>> query_shot_generations(StoryboardDb& db,
                                                                     std::string_view project_id,
                                                                     std::string_view shot_id) {
    auto select = TRY(select_shot_media_rows(db, stills_table(), project_id, shot_id));
    return collect_rows(select, shot_generation_from_row);
}

Result<std::vector<StoryboardShotGeneration>> load_shot_generations(std::string_view project_id,
                                                                    std::string_view shot_id) {
    // The connection lives for this call only; the rows are returned as records of their own, so
    // nothing refers to it afterwards.
    StoryboardDb db = TRY(open_storyboard_db(project_id));
    return query_shot_generations(db, project_id, shot_id);
}

Result<std::filesystem::path> shot_generation_file(std::string_view project_id,
                                                   std::string_view generation_id) {
    return media_row_file(stills_table(), project_id, generation_id);
}

Result<std::optional<StillKeyframeRow>> still_keyframe_row(StoryboardDb& db,
                                                           std::string_view project_id,
                                                           std::string_view still_id) {
    auto select = TRY(db.prepare(
        "SELECT shot_id, status, image_path, width, height FROM storyboard_shot_generations "
        "WHERE id = ?1 AND project_id = ?2"));
    TRY(select.bind_all(still_id, project_id));
    // Only a finished query means no such still; a failing step has already returned its error
    // through TRY. Rows of any status are returned, so the caller has to look at status and at a
    // possibly unset image_path.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    RowReader read(select, KEYFRAME_COLUMNS);
    StillKeyframeRow row;
    row.shot_id = TRY(read.text());
    row.status = TRY(read.text());
    row.image_path = TRY(read.optional_text());
    return row;
}

std::optional<StoredStillSize> stored_still_size(StoryboardDb& db, std::string_view project_id,
                                                 std::string_view still_id) {
    auto select = db.prepare(
        "SELECT width, height FROM storyboard_shot_generations WHERE id = ?1 AND project_id = ?2");
    // Errors are folded into "no size" here instead of being passed on with TRY, so the caller
    // cannot tell a failed query from an unknown still.
    if (!select || !select->bind_all(still_id, project_id)) return std::nullopt;
    auto step = select->step();
    if (!step || *step != sqlite::Step::Row) return std::nullopt;
    const auto width = select->column_optional_int64(0);
    const auto height = select->column_optional_int64(1);
    // Checked before the casts: a stored -1 would otherwise turn into the width 4294967295. One
    // unusable side discards both, so a size is never half filled.
    if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
    return StoredStillSize{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
}

Result<void> delete_shot_generation_inner(std::string_view project_id,
                                          std::string_view generation_id) {
    // The callback supplies the one step particular to stills: shots refer to their chosen still
    // by id, and a choice left in place would name a row that is gone. When no shot has chosen
    // this still, the update matches nothing and still succeeds.
    return delete_media_row(stills_table(), project_id, generation_id, [&](StoryboardDb& db) {
        return db.execute(
            "UPDATE storyboard_shots SET chosen_generation_id = NULL WHERE project_id = ?1 "
            "AND chosen_generation_id = ?2",
            project_id, generation_id);
    });
}

}  // namespace tolvane::storyboard
