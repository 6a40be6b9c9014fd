/*
 * One test opens a project's database first bare and then through the chat fixture, to pin which
 * tables, columns and index the chat side adds, and then deletes a conversation to see its
 * messages go too.
 */
#include "chat/schema.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "infra/paths.hpp"
#include "support/sql_texts.hpp"

namespace tolvane::chat::testing {
namespace {

using tolvane::testing::column_texts;

using ChatSchema = ChatStoreTest;

// A project is made with the project's own tables; the chat's come with its
// first connection, with their columns in physical order and a message going
// with its conversation.
TEST_F(ChatSchema, TheFirstOpeningAddsTheTablesAndAMessageGoesWithItsConversation) {
    {
        // The bare connection goes around db(), which would add the tables; the inner scope closes
        // it before db() is called.
        auto raw = sqlite::Connection::open(paths::project_db_path(project));
        ASSERT_TRUE(raw);
        EXPECT_EQ(column_texts(*raw, "SELECT name FROM sqlite_master WHERE name = 'messages'"),
                  std::vector<std::string>{});
    }
    auto connection = db();
    EXPECT_EQ(column_texts(connection, "SELECT name FROM pragma_table_info('conversations')"),
              (std::vector<std::string>{"id", "project_id", "title", "created_at", "updated_at",
                                        "writing_style"}));
    EXPECT_EQ(column_texts(connection, "SELECT name FROM pragma_table_info('messages')"),
              (std::vector<std::string>{"id", "conversation_id", "role", "content", "created_at",
                                        "rag_sources"}));
    EXPECT_EQ(column_texts(connection,
                           "SELECT name FROM sqlite_master WHERE name = "
                           "'idx_messages_conversation_id'"),
              std::vector<std::string>{"idx_messages_conversation_id"});

    ASSERT_TRUE(connection.exec(
        "INSERT INTO conversations (id, project_id, title, created_at, updated_at) "
        "VALUES ('c1', 'p1', 't', 'x', 'x');"
        "INSERT INTO messages (id, conversation_id, role, content, created_at) "
        "VALUES ('m1', 'c1', 'user', 'hi', 'x'), ('m2', 'c1', 'user', 'yo', 'x');"));
    // SQLite cascades a delete only while foreign keys are enforced on the connection, so that
    // must hold for the one db() returns.
    ASSERT_TRUE(connection.exec("DELETE FROM conversations WHERE id = 'c1'"));
    EXPECT_EQ(column_texts(connection, "SELECT count(*) FROM messages"),
              std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace tolvane::chat::testing
