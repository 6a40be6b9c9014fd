/*
 * Writes, pages and deletes chat messages in the project's database. An insert stores the message
 * row first and then stamps the conversation, and it hands back the record built in memory instead
 * of reading the row again. A read runs one select and turns the rows into records by column
 * position, so the select and the reader have to agree on the order.
 */
#include "chat/messages.hpp"

#include <array>
#include <string>

#include "chat/chat_db.hpp"
#include "chat/rag_sources_column.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"

namespace tolvane::chat::ops {
namespace {

// In the order of the select in get_messages; a column added to one has to be added to the other
// at the same place.
constexpr std::array<std::string_view, 6> MESSAGE_COLUMNS = {
    "id", "conversation_id", "role", "content", "created_at", "rag_sources"};

Result<ChatMessage> read_message(const sqlite::Statement& row) {
    // The reader moves on one column per call, so the reads below cannot be reordered.
    sqlite::RowReader reader(row, sqlite::RefusalWording::ByIndex, MESSAGE_COLUMNS);
    ChatMessage message;
    message.id = TRY(reader.text());
    message.conversation_id = TRY(reader.text());
    message.role = TRY(reader.text());
    message.content = TRY(reader.text());
    message.created_at = TRY(reader.text());
    // NULL and unreadable text both become nullopt here, so bad sources do not cost the message,
    // while a failed read of a column does.
    message.rag_sources = read_rag_sources(TRY(reader.optional_text()));
    return message;
}

}  // namespace

Result<ChatMessage> insert_message(std::string_view project_id, std::string_view conversation_id,
                                   std::string_view role, std::string_view content,
                                   std::vector<RagSource> sources, const Clock& clock) {
    ChatDb db = TRY(open_chat_db(project_id));
    // The bound values are taken from this record, so the caller gets the very id and time that
    // were stored.
    ChatMessage message{.id = uuid_v4(),
                        .conversation_id = std::string(conversation_id),
                        .role = std::string(role),
                        .content = std::string(content),
                        .created_at = rfc3339_utc(clock.now()),
                        .rag_sources = std::nullopt};
    // Made before `sources` is moved into the record at the end.
    const std::optional<std::string> stored_sources = rag_sources_text(sources);
    // The insert goes first: when it fails, the conversation's time is not touched.
    TRY(db.execute(
        "INSERT INTO messages (id, conversation_id, role, content, created_at, rag_sources)\n"
        "         VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        message.id, message.conversation_id, message.role, message.content, message.created_at,
        stored_sources));
    // The conversation's updated_at is always its newest message's created_at.
    TRY(db.execute("UPDATE conversations SET updated_at = ?1 WHERE id = ?2", message.created_at,
                   message.conversation_id));
    if (!sources.empty()) message.rag_sources = std::move(sources);
    return message;
}

Result<std::vector<ChatMessage>> get_messages(std::string_view project_id,
                                              std::string_view conversation_id, std::int32_t limit,
                                              std::int32_t offset) {
    ChatDb db = TRY(open_chat_db(project_id));
    // The limit applies after sorting: limit 20 with offset 40 gives the 41st to the 60th oldest
    // message.
    sqlite::Statement select =
        TRY(db.prepare("SELECT id, conversation_id, role, content, created_at, rag_sources\n"
                       "             FROM messages\n"
                       "             WHERE conversation_id = ?1\n"
                       "             ORDER BY created_at ASC\n"
                       "             LIMIT ?2 OFFSET ?3"));
    TRY(select.bind_all(conversation_id, std::int64_t{limit}, std::int64_t{offset}));
    std::vector<ChatMessage> messages;
    // An error in the middle of the page drops the messages read so far; no rows at all is a
    // success with an empty list.
    while (TRY(select.step()) == sqlite::Step::Row) {
        messages.push_back(TRY(read_message(select)));
    }
    return messages;
}

Result<void> delete_message(std::string_view project_id, std::string_view message_id) {
    ChatDb db = TRY(open_chat_db(project_id));
    TRY(db.execute("DELETE FROM messages WHERE id = ?1", message_id));
    return {};
}

}  // namespace tolvane::chat::ops
