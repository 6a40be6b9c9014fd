/*
 * Stores and reads conversation rows with bound SQL statements, each operation on a connection of
 * its own. Both readers turn rows into records through read_conversation, which depends on the
 * column order of their SELECT lists. Deleting reaches further than the table: after the rows are
 * gone it also clears the summary and the knowledge entries kept under the conversation's id.
 */
#include "chat/conversations.hpp"

#include <algorithm>
#include <array>

#include "chat/chat_db.hpp"
#include "chat/summaries.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"

namespace tolvane::chat::ops {
namespace {

// The size is written out, so a new style needs both the word and the count. Raising only the
// count would leave an empty entry, and "" would then pass is_writing_style.
constexpr std::array<std::string_view, 4> WRITING_STYLES = {"formal", "casual", "technical",
                                                            "creative"};

// The order has to match both SELECT lists and the reads in read_conversation.
constexpr std::array<std::string_view, 6> CONVERSATION_COLUMNS = {
    "id", "project_id", "title", "writing_style", "created_at", "updated_at"};

// The reader moves one column on with each text(). All six columns are text, so two exchanged
// lines would swap fields without raising an error.
Result<Conversation> read_conversation(const sqlite::Statement& row) {
    sqlite::RowReader reader(row, sqlite::RefusalWording::ByIndex, CONVERSATION_COLUMNS);
    Conversation conversation;
    conversation.id = TRY(reader.text());
    conversation.project_id = TRY(reader.text());
    conversation.title = TRY(reader.text());
    conversation.writing_style = TRY(reader.text());
    conversation.created_at = TRY(reader.text());
    conversation.updated_at = TRY(reader.text());
    return conversation;
}

// The knowledge base's chat entries are keyed "{conversation id}:{exchange}".
// Any failure leaves them; the conversation is gone either way.
void forget_chat_entries(std::string_view project_id, std::string_view conversation_id) {
    // The colon at the end of the prefix keeps the deletion to this id: "ab:" matches "ab:1" but
    // not "abc:1".
    auto knowledge_db = knowledge::open_knowledge_db(project_id);
    if (!knowledge_db) return;
    (void)knowledge::delete_by_prefix(*knowledge_db, knowledge::CHAT_SOURCE,
                                      std::string(conversation_id) + ":");
}

}  // namespace

bool is_writing_style(std::string_view style) {
    return std::ranges::find(WRITING_STYLES, style) != WRITING_STYLES.end();
}

Result<Conversation> insert_conversation(std::string_view project_id, std::string_view title,
                                         std::string_view writing_style, const Clock& clock) {
    ChatDb db = TRY(open_chat_db(project_id));
    // The clock is read once, so created_at and updated_at are identical in a new row.
    const std::string now = rfc3339_utc(clock.now());
    Conversation conversation{.id = uuid_v4(),
                              .project_id = std::string(project_id),
                              .title = std::string(title),
                              .writing_style = std::string(writing_style),
                              .created_at = now,
                              .updated_at = now};
    // The values bound here are the ones returned, so the caller gets the new id and times without
    // a second query.
    TRY(db.execute(
        "INSERT INTO conversations (id, project_id, title, writing_style, created_at, updated_at)\n"
        "         VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        conversation.id, conversation.project_id, conversation.title, conversation.writing_style,
        conversation.created_at, conversation.updated_at));
    return conversation;
}

Result<std::vector<Conversation>> list_conversations(std::string_view project_id) {
    ChatDb db = TRY(open_chat_db(project_id));
    // updated_at is stored as RFC 3339 text in UTC, and sorting such text in descending order puts
    // the latest time first as long as the format is uniform.
    sqlite::Statement select = TRY(db.prepare(
        "SELECT id, project_id, title, writing_style, created_at, updated_at FROM conversations "
        "WHERE project_id = ?1 ORDER BY updated_at DESC"));
    TRY(select.bind(1, project_id));
    std::vector<Conversation> conversations;
    // A failure on a later row returns the error and drops the rows already collected.
    while (TRY(select.step()) == sqlite::Step::Row) {
        conversations.push_back(TRY(read_conversation(select)));
    }
    return conversations;
}

Result<Conversation> get_conversation(std::string_view project_id,
                                      std::string_view conversation_id) {
    ChatDb db = TRY(open_chat_db(project_id));
    sqlite::Statement select =
        TRY(db.prepare("SELECT id, project_id, title, writing_style, created_at, updated_at FROM "
                       "conversations WHERE id = ?1"));
    TRY(select.bind(1, conversation_id));
    if (TRY(select.step()) != sqlite::Step::Row) {
        return std::unexpected(AppError::no_rows());
    }
    return read_conversation(select);
}

KindedResult<void> update_writing_style(std::string_view project_id,
                                        std::string_view conversation_id,
                                        std::string_view writing_style, const Clock& clock) {
    if (!is_writing_style(writing_style)) {
        return std::unexpected("Invalid writing style: " + std::string(writing_style));
    }
    auto db = open_chat_db(project_id);
    if (!db) return std::unexpected(display_rejection(db.error()));
    // Both ids must match, unlike in get_conversation, which looks for the conversation id alone.
    auto updated = db->execute(
        "UPDATE conversations SET writing_style = ?1, updated_at = ?2 WHERE id = ?3 AND "
        "project_id = ?4",
        writing_style, rfc3339_utc(clock.now()), conversation_id, project_id);
    if (!updated) return std::unexpected(Rejection::sqlite_words(updated.error()));
    return {};
}

Result<void> delete_conversation(std::string_view project_id, std::string_view conversation_id) {
    ChatDb db = TRY(open_chat_db(project_id));
    // Counting first lets an unknown id be refused before anything is removed, and keeps that case
    // apart from a row that disappears during the deletion.
    sqlite::Statement count = TRY(db.prepare("SELECT COUNT(*) FROM conversations WHERE id = ?1"));
    TRY(count.bind(1, conversation_id));
    TRY(count.step());  // COUNT(*) always gives its one row
    if (TRY(sqlite::RowReader(count, sqlite::RefusalWording::ByIndex).int64()) == 0) {
        return std::unexpected(
            AppError::invalid_input("Conversation not found: " + std::string(conversation_id)));
    }
    // Messages go before their conversation. If the second statement fails, the row is still there
    // and the deletion can be repeated; in the other order a repeat would stop at the count and
    // leave the messages behind.
    TRY(db.execute("DELETE FROM messages WHERE conversation_id = ?1", conversation_id));
    TRY(db.execute("DELETE FROM conversations WHERE id = ?1", conversation_id));
    // changes() reports on the latest statement, so this check must directly follow the
    // conversation's DELETE.
    if (db.changes() == 0) {
        return std::unexpected(AppError::no_rows(
            "Conversation delete failed: no rows affected for id " + std::string(conversation_id)));
    }
    // Reached only once the row is gone, so a failed deletion keeps the summary and the knowledge
    // entries.
    summaries::delete_summary(project_id, conversation_id);
    forget_chat_entries(project_id, conversation_id);
    return {};
}

}  // namespace tolvane::chat::ops
