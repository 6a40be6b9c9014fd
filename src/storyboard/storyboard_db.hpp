#pragma once
// The storyboard's connection to the project database. Every operation on the
// storyboard's tables takes one, and only its opening makes one, so that the
// tables are up to date before any statement on them runs.

#include <string_view>

#include "project/store_connection.hpp"
#include "storyboard/schema.hpp"

namespace tolvane::storyboard {

using StoryboardDb = project::StoreConnection<&schema_script>;

// Errors: those of project::open_project_db.
inline Result<StoryboardDb> open_storyboard_db(std::string_view project_id) {
    return StoryboardDb::open(project_id);
}

}  // namespace tolvane::storyboard
