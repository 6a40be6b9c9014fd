#include "storyboard/listed_shot_rows.hpp"

#include <array>

#include "storyboard/row_reader.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::storyboard {
namespace {

// The still columns a listing's entry shows, and the shot they belong to.
constexpr std::array<std::string_view, 8> LISTED_STILL_COLUMNS = {
    "id", "shot_id", "status", "image_path", "seed_used", "error_message", "created_at", "backend",
};

Result<StoryboardShotGeneration> listed_still_from_row(const sqlite::Statement& row) {
    RowReader read(row, LISTED_STILL_COLUMNS);
    StoryboardShotGeneration still;
    still.id = TRY(read.text());
    still.shot_id = TRY(read.text());
    still.status = TRY(read.text());
    still.image_path = TRY(read.optional_text());
    still.seed_used = TRY(read.optional_int64());
    still.error_message = TRY(read.optional_text());
    still.created_at = TRY(read.text());
    still.backend = TRY(read.text());
    return still;
}

// The ids of the shots list_shots selects, for ?1 the project and ?2 the file.
std::string listed_shot_ids(const std::optional<std::string>& file_path) {
    return file_path ? "(SELECT id FROM storyboard_shots WHERE project_id = ?1 AND file_path = ?2)"
                     : "(SELECT id FROM storyboard_shots WHERE project_id = ?1)";
}

// `order` sorts by shot first, then as the per-shot read does.
template <class Decode,
          class Row = typename std::invoke_result_t<Decode&, sqlite::Statement&>::value_type>
Result<RowsByShot<Row>> rows_by_shot(StoryboardDb& db, const std::string& sql,
                                     std::string_view project_id,
                                     const std::optional<std::string>& file_path, Decode decode) {
    auto select = TRY(db.prepare(sql));
    TRY(select.bind(1, project_id));
    if (file_path) TRY(select.bind(2, *file_path));
    RowsByShot<Row> rows;
    while (TRY(select.step()) == sqlite::Step::Row) {
        Row row = TRY(decode(select));
        std::vector<Row>& of_shot = rows[row.shot_id];
        of_shot.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

Result<RowsByShot<StoryboardShotItem>> list_listed_shot_items(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path) {
    return rows_by_shot(db,
                        "SELECT " + shot_item_columns() +
                            " FROM storyboard_shot_items WHERE shot_id IN " +
                            listed_shot_ids(file_path) +
                            " ORDER BY shot_id, sort_order ASC, created_at ASC, rowid ASC",
                        project_id, file_path, shot_item_from_row);
}

Result<RowsByShot<StoryboardShotGeneration>> query_listed_shot_generations(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path) {
    return rows_by_shot(db,
                        "SELECT " + column_list(LISTED_STILL_COLUMNS) +
                            " FROM storyboard_shot_generations WHERE project_id = ?1 AND "
                            "shot_id IN " +
                            listed_shot_ids(file_path) +
                            " ORDER BY shot_id, created_at DESC, rowid ASC",
                        project_id, file_path, listed_still_from_row);
}

}  // namespace tolvane::storyboard
