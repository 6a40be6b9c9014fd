#pragma once
// The messages of chat conversations, rows of the messages table of the
// project database. Each operation opens the database itself and drops the
// connection before it returns; statements commit one by one.
// Ids from the caller are bound as values and never checked for form.
//
// Errors (AppError): NotFound "Project database not found for '{id}'" from
// open_chat_db, nothing created; DatabaseError with SQLite's message
// otherwise (a message for a conversation that does not exist fails with the
// foreign-key error). Threads: any; blocking.

#include <cstdint>
#include <string_view>
#include <vector>

#include "chat_records/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::chat::ops {

// A new message with a fresh v4 id, created now, and the conversation's
// updated_at set to the same text. A non-empty `sources` is stored and
// returned; an empty one stores NULL and returns no sources. When the second
// statement fails its error is returned although the message stays stored.
Result<ChatMessage> insert_message(std::string_view project_id, std::string_view conversation_id,
                                   std::string_view role, std::string_view content,
                                   std::vector<RagSource> sources = {},
                                   const Clock& clock = system_clock());

// One page of a conversation's messages, oldest first, under SQLite's LIMIT
// and OFFSET rules (a negative limit has no bound, a negative offset counts
// as 0). A message whose stored sources do not read comes back without them.
Result<std::vector<ChatMessage>> get_messages(std::string_view project_id,
                                              std::string_view conversation_id, std::int32_t limit,
                                              std::int32_t offset);

// Removes the message if there is one; the conversation is left as it is.
Result<void> delete_message(std::string_view project_id, std::string_view message_id);

}  // namespace tolvane::chat::ops
