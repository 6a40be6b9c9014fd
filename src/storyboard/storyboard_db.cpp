/*
 * Opens the project database with the storyboard's schema script and wraps the connection as a
 * StoryboardDb.
 */
#include "storyboard/storyboard_db.hpp"

#include "project/project_db.hpp"
#include "storyboard/schema.hpp"

namespace tolvane::storyboard {

Result<StoryboardDb> open_storyboard_db(std::string_view project_id) {
    return StoryboardDb(TRY(project::open_project_db(project_id, schema_script())));
}

}  // namespace tolvane::storyboard
