#pragma once
// The chat's connection to the project database: every operation on the
// conversations and messages opens its own through open_chat_db, so that
// their tables are up to date before any statement on them runs.
// Safe from any thread; a connection belongs to the thread that opened it.

#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::chat {

// Opens the project's database as project::open_project_db does, with the
// chat's tables brought up to date as well.
// Errors: those of project::open_project_db.
Result<sqlite::Connection> open_chat_db(std::string_view project_id);

}  // namespace tolvane::chat
