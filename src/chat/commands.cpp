// The conversation store's command table. The bodies only fill in what the
// interface may leave out; the store does the rest. Errors reach the
// interface as the AppError's display text, except the writing-style
// change, which words its own.

#include "chat/commands.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/conversations.hpp"
#include "chat/messages.hpp"
#include "chat/send_pipeline.hpp"
#include "command/routed.hpp"

namespace tolvane::chat {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;

// Only an absent style gets the default. An empty string counts as present and goes on as it is.
Result<Conversation> create_conversation(std::string_view project_id, std::string_view title,
                                         std::optional<std::string> writing_style) {
    // value_or yields a temporary string that lives until the call has returned, so the view that
    // insert_conversation receives stays valid throughout.
    return ops::insert_conversation(
        project_id, title, writing_style.value_or(std::string(ops::DEFAULT_WRITING_STYLE)));
}

// A project without conversations gives an empty list and no error.
Result<std::vector<Conversation>> list_conversations(std::string_view project_id) {
    return ops::list_conversations(project_id);
}

// An id without a row reaches the interface as an error, not as an empty conversation.
Result<Conversation> get_conversation(std::string_view project_id,
                                      std::string_view conversation_id) {
    return ops::get_conversation(project_id, conversation_id);
}

// Returns a KindedResult where its neighbours return a Result, which is why its table row names no
// ErrorRoad. Success does not prove that a row changed.
KindedResult<void> update_conversation_writing_style(std::string_view project_id,
                                                     std::string_view conversation_id,
                                                     std::string_view writing_style) {
    return ops::update_writing_style(project_id, conversation_id, writing_style);
}

// Deleting the same id twice succeeds once; the second call finds no row and reports that the
// conversation was not found.
Result<void> delete_conversation(std::string_view project_id, std::string_view conversation_id) {
    return ops::delete_conversation(project_id, conversation_id);
}

// The role is plain text at this level and is handed on as received.
Result<ChatMessage> add_message(std::string_view project_id, std::string_view conversation_id,
                                std::string_view role, std::string_view content) {
    return ops::insert_message(project_id, conversation_id, role, content);
}

// Both paging numbers are signed and have no default here, so what zero or a negative value means
// is left to ops::get_messages.
Result<std::vector<ChatMessage>> get_messages(std::string_view project_id,
                                              std::string_view conversation_id, std::int32_t limit,
                                              std::int32_t offset) {
    return ops::get_messages(project_id, conversation_id, limit, offset);
}

// Takes no conversation id: the message is named by its own id within the project's database.
Result<void> delete_message(std::string_view project_id, std::string_view message_id) {
    return ops::delete_message(project_id, message_id);
}

// The interface passes only the input; the services are the application's.
KindedResult<SendChatMessageResult> send_message(SendChatMessageInput input,
                                                 ChatServices& services) {
    // The arguments change places: the command takes the input first, matching the order of names
    // in its table row, while send_chat_message takes the services first.
    return send_chat_message(services, input);
}

// Each row binds its function as a template argument and lists the argument names in the order of
// the parameters. C++ cannot see parameter names there, so exchanging "project_id" and
// "conversation_id" in a row would still compile and would fill the wrong parameters. Functions
// that return a Result name ErrorRoad::DisplayText; the two that return a KindedResult leave it
// out. The send runs in Mode::Waiting, unlike the synchronous store commands.
constexpr command::Command COMMANDS[] = {
    routed<&create_conversation>(37, "create_conversation", Mode::Sync, "",
                                 {"project_id", "title", "writing_style"}, ErrorRoad::DisplayText),
    routed<&list_conversations>(38, "list_conversations", Mode::Sync, "", {"project_id"},
                                ErrorRoad::DisplayText),
    routed<&get_conversation>(39, "get_conversation", Mode::Sync, "",
                              {"project_id", "conversation_id"}, ErrorRoad::DisplayText),
    routed<&delete_conversation>(40, "delete_conversation", Mode::Sync, "",
                                 {"project_id", "conversation_id"}, ErrorRoad::DisplayText),
    routed<&add_message>(41, "add_message", Mode::Sync, "",
                         {"project_id", "conversation_id", "role", "content"},
                         ErrorRoad::DisplayText),
    routed<&get_messages>(42, "get_messages", Mode::Sync, "",
                          {"project_id", "conversation_id", "limit", "offset"},
                          ErrorRoad::DisplayText),
    routed<&delete_message>(43, "delete_message", Mode::Sync, "", {"project_id", "message_id"},
                            ErrorRoad::DisplayText),
    routed<&send_message>(
        44, "send_chat_message", Mode::Waiting,
        " Sends a chat message. The message goes to the chat completions endpoint of the "
        "Tolvane cloud service (a POST to \"/v1/chat/completions\"), to the local language "
        "model pipeline, which needs no server, or to a configured model provider, as "
        "`chatProvider` and `useCloud` of the input select. On success it creates the "
        "conversation if it is new, persists the user message and the assistant message, and "
        "returns them.",
        {"input", managed("services")}),
    routed<&update_conversation_writing_style>(45, "update_conversation_writing_style", Mode::Sync,
                                               "",
                                               {"project_id", "conversation_id", "writing_style"}),
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run. The
// header only declares Command; a caller needs its full definition to walk the rows.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::chat
