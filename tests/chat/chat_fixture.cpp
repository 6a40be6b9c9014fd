/*
 * Gives the chat store tests their project, their way of calling commands and their direct
 * database access. The suite setup registers the vector extension once, and each test then gets a
 * new project whose id the later calls use. The helpers `ok` and `refused` both go through `call`,
 * while `exec` and `column` each open their own connection through `db`.
 */
#include "chat_fixture.hpp"

#include <stdexcept>

#include "chat/chat_db.hpp"
#include "chat/commands.hpp"
#include "infra/sqlite_vec.hpp"
#include "project/projects.hpp"

namespace tolvane::chat::testing {

void ChatStoreTest::SetUpTestSuite() {
    auto registered = infra::register_sqlite_vec();
    ASSERT_TRUE(registered) << registered.error().display();
}

void ChatStoreTest::SetUp() {
    auto made = project::create_project("Film", "user-1");
    ASSERT_TRUE(made) << made.error().message;
    project = made->id;
}

tolvane::testing::CommandReply ChatStoreTest::call(std::string_view command,
                                                   std::string arguments) const {
    auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), command), std::move(arguments));
    // A command must answer exactly once; this catches both a missing and a repeated reply for
    // every test that goes through here.
    EXPECT_EQ(reply.count, 1) << command;
    return reply;
}

std::string ChatStoreTest::ok(std::string_view command, std::string arguments) const {
    auto reply = call(command, std::move(arguments));
    EXPECT_TRUE(reply.ok) << command << ": " << reply.text;
    return reply.text;
}

std::string ChatStoreTest::refused(std::string_view command, std::string arguments) const {
    auto reply = call(command, std::move(arguments));
    EXPECT_FALSE(reply.ok) << command << " answered " << reply.text;
    return reply.text;
}

ChatDb ChatStoreTest::db() const {
    auto connection = open_chat_db(project);
    // Throws because the ASSERT macros return without a value and so fit only void functions.
    if (!connection) throw std::runtime_error(connection.error().display());
    return std::move(*connection);
}

void ChatStoreTest::exec(std::string_view sql) const {
    auto connection = db();
    auto done = connection.exec(sql);
    ASSERT_TRUE(done) << done.error().message;
}

std::vector<std::string> ChatStoreTest::column(std::string_view sql) const {
    auto connection = db();
    auto select = connection.prepare(sql);
    if (!select) throw std::runtime_error(select.error().message);
    std::vector<std::string> values;
    while (select->step() == sqlite::Step::Row) {
        values.push_back(select->is_null(0) ? "NULL" : select->column_text(0));
    }
    return values;
}

bool is_uuid_v4(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Index 14 holds the version digit and index 19 the variant, whose leading bits 10 leave only
    // 8, 9, a or b. The length check above keeps both indexes in range.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

}  // namespace tolvane::chat::testing
