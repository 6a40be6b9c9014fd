#pragma once
// A project's chat conversations, rows of the conversations table of its
// project database. Every operation opens the database itself and drops the
// connection before it returns; no statement is grouped in a transaction.
// Ids from the caller are bound as values and never checked for form.
//
// Errors (AppError): NotFound "Project database not found for '{id}'" from
// open_chat_db, nothing created; DatabaseError with SQLite's message
// otherwise, including a stored NULL where a text belongs. The exceptions are
// stated beside the operations. Threads: any; blocking.

#include <string>
#include <string_view>
#include <vector>

#include "chat_records/records.hpp"
#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::chat::ops {

// The style of a conversation created without one.
inline constexpr std::string_view DEFAULT_WRITING_STYLE = "creative";

// "formal", "casual", "technical" or "creative", compared exactly.
bool is_writing_style(std::string_view style);

// A new conversation with a fresh v4 id, created and updated now. The style
// is stored as given, unchecked.
Result<Conversation> insert_conversation(std::string_view project_id, std::string_view title,
                                         std::string_view writing_style,
                                         const Clock& clock = system_clock());

// The project's conversations, the most recently updated first.
Result<std::vector<Conversation>> list_conversations(std::string_view project_id);

// The conversation with that id, whichever project it names (the project id
// only selects the database). DatabaseError "Query returned no rows" when
// there is none.
Result<Conversation> get_conversation(std::string_view project_id,
                                      std::string_view conversation_id);

// Sets the style and advances updated_at; an id without a conversation in the
// project changes nothing and is no error.
// Errors: the text "Invalid writing style: {style}" for a style outside the
// four, checked before the database is opened; open_chat_db's failure as
// its display text and kind; SQLite's words alone when the update fails.
KindedResult<void> update_writing_style(std::string_view project_id,
                                        std::string_view conversation_id,
                                        std::string_view writing_style,
                                        const Clock& clock = system_clock());

// Removes the conversation's messages and row, then its summary file and its
// chat entries in the knowledge base; those two clean-ups never fail it.
// InvalidInput "Conversation not found: {id}" when no row has the id;
// DatabaseError "Conversation delete failed: no rows affected for id {id}"
// when the row went away after the count (its messages stay removed).
Result<void> delete_conversation(std::string_view project_id, std::string_view conversation_id);

}  // namespace tolvane::chat::ops
