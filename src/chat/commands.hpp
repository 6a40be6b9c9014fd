#pragma once
// The conversation store's command table: create_conversation,
// list_conversations, get_conversation, update_conversation_writing_style,
// delete_conversation, add_message, get_messages, delete_message. All are
// synchronous; send_chat_message belongs to the send pipeline.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::chat {

std::span<const command::Command> command_table();

}  // namespace tolvane::chat
