/*
 * Holds the chat's table definitions as a constant list of steps and hands out a view of it. The
 * list is checked at compile time and nothing here runs any SQL.
 */
#include "chat/schema.hpp"

#include <array>

namespace tolvane::chat {

namespace {

using project::add_column;
using project::create_index;
using project::create_table;
using project::SchemaStepKind;
using project::steps_of;

// Order matters: the index and both added columns name tables that earlier steps create. The base
// tables lack the added columns, so a new database gets them from the same steps as an old one.
// Rows already present read NULL for rag_sources and 'creative' for writing_style, whose NOT NULL
// needs that default.
constexpr std::array SCRIPT = {
    create_table("conversations", R"sql(CREATE TABLE IF NOT EXISTS conversations (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    title TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_table("messages", R"sql(CREATE TABLE IF NOT EXISTS messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL,
    FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE
))sql"),
    create_index(
        "messages", "idx_messages_conversation_id",
        "CREATE INDEX IF NOT EXISTS idx_messages_conversation_id ON messages(conversation_id)"),
    add_column("messages", "rag_sources", "ALTER TABLE messages ADD COLUMN rag_sources TEXT"),
    add_column(
        "conversations", "writing_style",
        "ALTER TABLE conversations ADD COLUMN writing_style TEXT NOT NULL DEFAULT 'creative'"),
};

// Adding or removing a step stops the build until these counts are changed with it.
static_assert(SCRIPT.size() == 5);
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateTable) == 2);
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateIndex) == 1);
static_assert(steps_of(SCRIPT, SchemaStepKind::AddColumn) == 2);

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const project::SchemaStep> schema_script() {
    return SCRIPT;
}

}  // namespace tolvane::chat
