/*
 * Finds which project owns an asset and builds the error for an asset of another project.
 */
#include "storyboard/asset_rows.hpp"

#include <array>

#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

Result<std::optional<std::string>> find_asset_project(StoryboardDb& db, std::string_view asset_id) {
    static constexpr std::array<std::string_view, 1> COLUMNS = {"project_id"};
    auto select = TRY(db.prepare("SELECT project_id FROM assets WHERE id = ?1"));
    TRY(select.bind(1, asset_id));
    // An unknown id is a successful none: delete_asset accepts it, while check_asset_of_project
    // turns it into an error.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    return TRY(RowReader(select, COLUMNS).text());
}

AppError asset_of_other_project() {
    return AppError::not_in_project("asset does not belong to this project");
}

}  // namespace tolvane::storyboard
