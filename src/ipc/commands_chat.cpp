// The catalogue lines of the chat commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chat/records/records.hpp"
#include "chat/records/send_records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::chat::Conversation>, std::string, std::string,
            std::optional<std::string>>(37, "create_conversation", Mode::Sync, "chat and knowledge",
                                        "", {"project_id", "title", "writing_style"}),
    unbuilt<Fallible<std::vector<tolvane::chat::Conversation>>, std::string>(
        38, "list_conversations", Mode::Sync, "chat and knowledge", "", {"project_id"}),
    unbuilt<Fallible<tolvane::chat::Conversation>, std::string, std::string>(
        39, "get_conversation", Mode::Sync, "chat and knowledge", "",
        {"project_id", "conversation_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(40, "delete_conversation", Mode::Sync,
                                                      "chat and knowledge", "",
                                                      {"project_id", "conversation_id"}),
    unbuilt<Fallible<tolvane::chat::ChatMessage>, std::string, std::string, std::string,
            std::string>(41, "add_message", Mode::Sync, "chat and knowledge", "",
                         {"project_id", "conversation_id", "role", "content"}),
    unbuilt<Fallible<std::vector<tolvane::chat::ChatMessage>>, std::string, std::string,
            std::int32_t, std::int32_t>(42, "get_messages", Mode::Sync, "chat and knowledge", "",
                                        {"project_id", "conversation_id", "limit", "offset"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        43, "delete_message", Mode::Sync, "chat and knowledge", "", {"project_id", "message_id"}),
    unbuilt<Fallible<tolvane::chat::SendChatMessageResult>, tolvane::chat::SendChatMessageInput>(
        44, "send_chat_message", Mode::Async, "chat and knowledge",
        " Sends a chat message. The message goes to the chat completions endpoint of the "
        "Tolvane cloud service (a POST to \"/v1/chat/completions\"), to the local language "
        "model pipeline, which needs no server, or to a configured model provider, as "
        "`chatProvider` and `useCloud` of the input select. On success it creates the "
        "conversation if it is new, persists the user message and the assistant message, and "
        "returns them.",
        {"input"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        45, "update_conversation_writing_style", Mode::Sync, "chat and knowledge", "",
        {"project_id", "conversation_id", "writing_style"}),
};

}  // namespace

std::span<const command::Command> chat_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
