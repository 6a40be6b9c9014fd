/*
 * Opens the project database with the chat's schema script and passes failures on unchanged.
 */
#include "chat/chat_db.hpp"

#include "chat/schema.hpp"
#include "project/project_db.hpp"

namespace tolvane::chat {

Result<sqlite::Connection> open_chat_db(std::string_view project_id) {
    return project::open_project_db(project_id, schema_script());
}

}  // namespace tolvane::chat
