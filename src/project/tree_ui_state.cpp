/*
 * Stores and restores the tree view as a single row keyed by project id. The list of open folders
 * travels as JSON text in one column: save_tree_state encodes it and get_tree_state decodes it.
 * Absent values pass through as NULL in both directions.
 */
#include "project/tree_ui_state.hpp"

#include "infra/json/codec.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

Result<std::optional<ProjectUiState>> get_tree_state(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement select = TRY(db.prepare(
        "SELECT project_id, last_selected_file_path, expanded_folder_paths, scroll_position, "
        "updated_at FROM project_ui_state WHERE project_id = ?1"));
    TRY(select.bind(1, project_id));
    // project_id is the table's primary key, so one step is enough: there is either one row or
    // none.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;

    // Column numbers count from 0 in the order of the SELECT list, while bound parameters count
    // from 1; reordering the list means renumbering these reads.
    ProjectUiState state{.project_id = select.column_text(0),
                         .last_selected_file_path = select.column_optional_text(1),
                         .expanded_folder_paths = std::nullopt,
                         .scroll_position = std::nullopt,
                         .updated_at = select.column_text(4)};
    if (const auto folders = select.column_optional_text(2)) {
        // A stored "[]" gives a present but empty list, whereas NULL or text that does not decode
        // leaves the member absent.
        if (auto list = json::from_text<std::vector<std::string>>(*folders)) {
            state.expanded_folder_paths = std::move(*list);
        }
    }
    if (const auto scroll = select.column_optional_int64(3)) {
        // Only 32-bit positions are ever stored.
        state.scroll_position = static_cast<std::int32_t>(*scroll);
    }
    return state;
}

Result<ProjectUiState> save_tree_state(
    std::string_view project_id, std::optional<std::string> last_selected_file_path,
    std::optional<std::vector<std::string>> expanded_folder_paths,
    std::optional<std::int32_t> scroll_position, const Clock& clock) {
    // The optional arguments are moved into state, so everything below has to read them from
    // there.
    ProjectUiState state{.project_id = std::string(project_id),
                         .last_selected_file_path = std::move(last_selected_file_path),
                         .expanded_folder_paths = std::move(expanded_folder_paths),
                         .scroll_position = scroll_position,
                         .updated_at = rfc3339_utc(clock.now())};
    sqlite::Connection db = TRY(open_project_db(state.project_id));
    std::optional<std::string> folders;
    if (state.expanded_folder_paths) folders = json::to_text(*state.expanded_folder_paths);
    // REPLACE drops the old row first, so no earlier value survives. Because scroll_position is
    // named, an absent one is stored as NULL and the column's default of 0 does not apply.
    TRY(db.execute(
        "INSERT OR REPLACE INTO project_ui_state (project_id, last_selected_file_path, "
        "expanded_folder_paths, scroll_position, updated_at) VALUES (?1, ?2, ?3, ?4, ?5)",
        state.project_id, state.last_selected_file_path, folders, state.scroll_position,
        state.updated_at));
    return state;
}

Result<void> clear_tree_state(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    TRY(db.execute("DELETE FROM project_ui_state WHERE project_id = ?1", project_id));
    return {};
}

}  // namespace tolvane::project
