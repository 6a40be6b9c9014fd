#include "storyboard/listed_shot_rows.hpp"

#include "storyboard/row_reader.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::storyboard {
namespace {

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
                        "SELECT " + shot_generation_columns() +
                            " FROM storyboard_shot_generations WHERE project_id = ?1 AND "
                            "shot_id IN " +
                            listed_shot_ids(file_path) +
                            " ORDER BY shot_id, created_at DESC, rowid ASC",
                        project_id, file_path, shot_generation_from_row);
}

}  // namespace tolvane::storyboard
