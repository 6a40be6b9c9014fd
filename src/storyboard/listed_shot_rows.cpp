#include "storyboard/listed_shot_rows.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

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

// The rows `sql` selects, read by shot and then rowid, an order the shot index
// gives without sorting anything; each shot's few rows are then put in the
// order the per-shot read gives them, by `before` with ties left in rowid order.
template <class Decode, class Before,
          class Row = typename std::invoke_result_t<Decode&, sqlite::Statement&>::value_type>
Result<RowsByShot<Row>> rows_by_shot(StoryboardDb& db, const std::string& sql,
                                     std::string_view project_id,
                                     const std::optional<std::string>& file_path, Decode decode,
                                     Before before) {
    auto select = TRY(db.prepare(sql + " ORDER BY shot_id, rowid"));
    TRY(select.bind(1, project_id));
    if (file_path) TRY(select.bind(2, *file_path));
    RowsByShot<Row> rows;
    // The rows of the shot being read, gathered here so that each shot's own
    // list is made once at its size.
    std::vector<Row> of_shot;
    const auto close_shot = [&] {
        if (of_shot.empty()) return;
        std::ranges::stable_sort(of_shot, before);
        std::string shot_id = of_shot.front().shot_id;
        rows.emplace(std::move(shot_id), std::vector<Row>(std::make_move_iterator(of_shot.begin()),
                                                          std::make_move_iterator(of_shot.end())));
        of_shot.clear();
    };
    while (TRY(select.step()) == sqlite::Step::Row) {
        Row row = TRY(decode(select));
        if (!of_shot.empty() && of_shot.front().shot_id != row.shot_id) close_shot();
        of_shot.push_back(std::move(row));
    }
    close_shot();
    return rows;
}

}  // namespace

Result<RowsByShot<StoryboardShotItem>> list_listed_shot_items(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path) {
    return rows_by_shot(
        db,
        "SELECT " + shot_item_columns() + " FROM storyboard_shot_items WHERE shot_id IN " +
            listed_shot_ids(file_path),
        project_id, file_path, shot_item_from_row,
        [](const StoryboardShotItem& a, const StoryboardShotItem& b) {
            return std::tie(a.sort_order, a.created_at) < std::tie(b.sort_order, b.created_at);
        });
}

Result<RowsByShot<StoryboardShotGeneration>> query_listed_shot_generations(
    StoryboardDb& db, std::string_view project_id, const std::optional<std::string>& file_path) {
    // A whole project's listing reads its stills without a look at its shots:
    // the rows of a shot it does not list are never taken.
    std::string sql = "SELECT " + column_list(LISTED_STILL_COLUMNS) +
                      " FROM storyboard_shot_generations WHERE project_id = ?1";
    if (file_path) sql += " AND shot_id IN " + listed_shot_ids(file_path);
    return rows_by_shot(db, sql, project_id, file_path, listed_still_from_row,
                        [](const StoryboardShotGeneration& a, const StoryboardShotGeneration& b) {
                            return a.created_at > b.created_at;
                        });
}

}  // namespace tolvane::storyboard
