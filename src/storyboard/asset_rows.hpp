#pragma once
// Look-ups shared by the asset store and the version operations, on a
// connection the caller holds.

#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The project_id of the asset, or none when there is no such asset.
Result<std::optional<std::string>> find_asset_project(StoryboardDb& db, std::string_view asset_id);

// DatabaseError "asset does not belong to this project".
AppError asset_of_other_project();

}  // namespace tolvane::storyboard
