#pragma once
// The storyboard's connection to the project database. Every operation on the
// storyboard's tables takes one, and only open_storyboard_db makes one, so
// that the tables are up to date before any statement on them runs.
// Safe from any thread; a connection belongs to the thread that opened it.

#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::storyboard {

class StoryboardDb : public sqlite::Connection {
private:
    explicit StoryboardDb(sqlite::Connection connection)
        : sqlite::Connection(std::move(connection)) {}
    friend Result<StoryboardDb> open_storyboard_db(std::string_view project_id);
};

// Opens the project's database as project::open_project_db does, with the
// storyboard's tables brought up to date as well.
// Errors: those of project::open_project_db.
Result<StoryboardDb> open_storyboard_db(std::string_view project_id);

}  // namespace tolvane::storyboard
