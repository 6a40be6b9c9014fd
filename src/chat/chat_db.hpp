#pragma once
// The chat's connection to the project database: every operation on the
// conversations and messages opens its own, and only its opening makes one,
// so that their tables are up to date before any statement on them runs.

#include <string_view>

#include "chat/schema.hpp"
#include "project/store_connection.hpp"

namespace tolvane::chat {

using ChatDb = project::StoreConnection<&schema_script>;

// Errors: those of project::open_project_db.
inline Result<ChatDb> open_chat_db(std::string_view project_id) {
    return ChatDb::open(project_id);
}

}  // namespace tolvane::chat
