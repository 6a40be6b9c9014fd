#pragma once
// How the user left a project's document tree (selected file, open folders,
// scroll position): one row per project in project_ui_state, read, saved and
// cleared by the interface so that reopening the project restores the view.
//
// Threads: any; each call opens its own connection through open_project_db.
// Errors: AppError, NotFound ("Project database not found for '{id}'") or
// DatabaseError. A stored folder list that is not
// a JSON array of strings is dropped silently when read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

//  Represents the UI state for a project (tree expansion, selection, etc.)
struct ProjectUiState {
    std::string project_id;
    std::optional<std::string> last_selected_file_path;
    std::optional<std::vector<std::string>> expanded_folder_paths;
    std::optional<std::int32_t> scroll_position;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(ProjectUiState, (),
                      (project_id, last_selected_file_path, expanded_folder_paths, scroll_position,
                       updated_at))

// Absent members are left out of the object, never written as null.
constexpr auto json_record(std::type_identity<ProjectUiState>) {
    return json::record({}, json::field("last_selected_file_path", json::Flag::SkipIfAbsent),
                        json::field("expanded_folder_paths", json::Flag::SkipIfAbsent),
                        json::field("scroll_position", json::Flag::SkipIfAbsent));
}

// The saved state, or nullopt when the project has none.
Result<std::optional<ProjectUiState>> get_tree_state(std::string_view project_id);

// Replaces the project's row with exactly these values (absent ones stored as
// NULL) and answers them with the time of the save.
Result<ProjectUiState> save_tree_state(
    std::string_view project_id, std::optional<std::string> last_selected_file_path,
    std::optional<std::vector<std::string>> expanded_folder_paths,
    std::optional<std::int32_t> scroll_position, const Clock& clock = system_clock());

// Deletes the project's row; none there is success.
Result<void> clear_tree_state(std::string_view project_id);

}  // namespace tolvane::project
