/*
 * Reads and deletes the rows of storyboard_shot_generations, together with the still files they
 * point at. Full rows go through one shared column list and one mapper, which have to agree on
 * order; file access needs just the shot and the file name, so it uses a two-column query instead.
 * Each lookup matches the project id as well as the row or shot id, so a row of another project
 * counts as not found. Functions that take a Connection use the caller's, the others open the
 * project's database for the length of the call.
 */
#include "imagegen/shot_generations.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "imagegen/media_data_url.hpp"
#include "imagegen/shot_media_path.hpp"
#include "project/project_db.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {
namespace {

using sqlite::Connection;
using sqlite::Step;

// The order is a contract with shot_generation_from_row, which reads values by position and names
// no column. Add, remove or move an entry here and there in the same place, or later values land
// in the wrong fields.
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

// Matches the order of the SELECT and of the two reads in select_still_file.
constexpr std::array<std::string_view, 2> STILL_FILE_COLUMNS = {"shot_id", "image_path"};

struct StillFile {
    std::string shot_id;
    // Empty when the row's image_path is NULL, in which case there is no file to find.
    std::optional<std::string> image_path;
};

// The shot and still name of the project's row; none when no row matches.
Result<std::optional<StillFile>> select_still_file(Connection& db, std::string_view project_id,
                                                   std::string_view generation_id,
                                                   std::string_view extra_clause = {}) {
    // The extra clause is pasted into the SQL text, not bound, so it has to be fixed text that
    // starts with a space: it follows "?2" directly.
    auto select = TRY(
        db.prepare("SELECT shot_id, image_path FROM storyboard_shot_generations WHERE id = ?1 AND "
                   "project_id = ?2" +
                   std::string(extra_clause)));
    TRY(select.bind_all(generation_id, project_id));
    if (TRY(select.step()) == Step::Done) return std::nullopt;
    storyboard::RowReader read(select, STILL_FILE_COLUMNS);
    StillFile file;
    file.shot_id = TRY(read.text());
    file.image_path = TRY(read.optional_text());
    return file;
}

}  // namespace

const std::string& shot_generation_columns() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::string text = storyboard::column_list(COLUMN_NAMES);
    return text;
}

// Reads the row the statement currently stands on and does not step it, so the caller must have
// reached a row first. The reads are separate statements because each one moves the reader on by
// one column.
Result<StoryboardShotGeneration> shot_generation_from_row(const sqlite::Statement& row) {
    storyboard::RowReader read(row, COLUMN_NAMES);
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
    return g;
}

Result<StoryboardShotGeneration> load_shot_generation(Connection& db, std::string_view project_id,
                                                      std::string_view generation_id) {
    auto select = TRY(db.prepare("SELECT " + shot_generation_columns() +
                                 " FROM storyboard_shot_generations WHERE id = ?1 AND "
                                 "project_id = ?2"));
    // Arguments follow the placeholder numbers, not the parameter order: ?1 is the generation, ?2
    // the project.
    TRY(select.bind_all(generation_id, project_id));
    TRY(storyboard::first_row(select));
    return shot_generation_from_row(select);
}

// Newest first by created_at, which is read as text. A shot without generations gives an empty
// list, not an error, while one row that fails to map fails the whole query.
Result<std::vector<StoryboardShotGeneration>> query_shot_generations(Connection& db,
                                                                     std::string_view project_id,
                                                                     std::string_view shot_id) {
    auto select = TRY(db.prepare("SELECT " + shot_generation_columns() +
                                 " FROM storyboard_shot_generations WHERE shot_id = ?1 AND "
                                 "project_id = ?2 ORDER BY created_at DESC"));
    TRY(select.bind_all(shot_id, project_id));
    std::vector<StoryboardShotGeneration> rows;
    while (TRY(select.step()) == Step::Row) rows.push_back(TRY(shot_generation_from_row(select)));
    return rows;
}

Result<std::vector<StoryboardShotGeneration>> load_shot_generations(std::string_view project_id,
                                                                    std::string_view shot_id) {
    Connection db = TRY(project::open_project_db(project_id));
    return query_shot_generations(db, project_id, shot_id);
}

Result<std::string> read_shot_generation(std::string_view project_id,
                                         std::string_view generation_id) {
    Connection db = TRY(project::open_project_db(project_id));
    // The extra clause makes a row without a still look like a missing row, so both end in the
    // same no-rows error and image_path can be dereferenced below without a check.
    const auto file =
        TRY(select_still_file(db, project_id, generation_id, " AND image_path IS NOT NULL"));
    if (!file) return std::unexpected(storyboard::no_rows_error());
    const auto still = TRY(shot_media_path(project_id, file->shot_id, *file->image_path));
    return media_data_url(still, "image/png");
}

Result<void> delete_shot_generation_inner(std::string_view project_id,
                                          std::string_view generation_id) {
    Connection db = TRY(project::open_project_db(project_id));
    // Read before the DELETE, since the shot id and file name needed to find the files are gone
    // with the row. A row that is already missing counts as deleted, so a repeated call succeeds.
    const auto file = TRY(select_still_file(db, project_id, generation_id));
    if (!file) return {};
    // Clears the shot's choice before the row goes, so no shot is left pointing at a deleted
    // generation.
    TRY(
        db.execute("UPDATE storyboard_shots SET chosen_generation_id = NULL WHERE project_id = ?1 "
                   "AND chosen_generation_id = ?2",
                   project_id, generation_id));
    TRY(db.execute("DELETE FROM storyboard_shot_generations WHERE id = ?1 AND project_id = ?2",
                   generation_id, project_id));
    // From here on the row is gone and the call succeeds whatever happens to the files: no file
    // name, an unresolvable path or a failed removal are all passed over.
    if (!file->image_path) return {};
    const auto still = shot_media_path(project_id, file->shot_id, *file->image_path);
    if (!still) return {};
    std::error_code ignored;
    std::filesystem::remove(thumbnail_path(*still), ignored);
    std::filesystem::remove(*still, ignored);
    return {};
}

}  // namespace tolvane::imagegen
