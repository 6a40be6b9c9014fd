#pragma once
// The chat's tables in the project database as a schema script: the
// conversations and their messages. open_chat_db (chat_db.hpp) brings them up
// to date on every opening.

#include <span>

#include "project/schema.hpp"

namespace tolvane::chat {

// The 5 steps: 2 tables, 1 index, 2 added columns.
std::span<const project::SchemaStep> schema_script();

}  // namespace tolvane::chat
