// Signatures of the chat commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chat/records.hpp"
#include "chat/send_records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument create_conversation_args[] = {{"project_id"}, {"title"}, {"writing_style"}};
constexpr Argument list_conversations_args[] = {{"project_id"}};
constexpr Argument get_conversation_args[] = {{"project_id"}, {"conversation_id"}};
constexpr Argument delete_conversation_args[] = {{"project_id"}, {"conversation_id"}};
constexpr Argument add_message_args[] = {
    {"project_id"}, {"conversation_id"}, {"role"}, {"content"}};
constexpr Argument get_messages_args[] = {
    {"project_id"}, {"conversation_id"}, {"limit"}, {"offset"}};
constexpr Argument delete_message_args[] = {{"project_id"}, {"message_id"}};
constexpr Argument send_chat_message_args[] = {{"input"}};
constexpr Argument update_conversation_writing_style_args[] = {
    {"project_id"}, {"conversation_id"}, {"writing_style"}};

constexpr CommandLine LINES[] = {
    {37, "create_conversation", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(create_conversation_args),
     &describe<Fallible<tolvane::chat::Conversation>, std::string, std::string,
               std::optional<std::string>>},
    {38, "list_conversations", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(list_conversations_args),
     &describe<Fallible<std::vector<tolvane::chat::Conversation>>, std::string>},
    {39, "get_conversation", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(get_conversation_args),
     &describe<Fallible<tolvane::chat::Conversation>, std::string, std::string>},
    {40, "delete_conversation", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(delete_conversation_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {41, "add_message", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(add_message_args),
     &describe<Fallible<tolvane::chat::ChatMessage>, std::string, std::string, std::string,
               std::string>},
    {42, "get_messages", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(get_messages_args),
     &describe<Fallible<std::vector<tolvane::chat::ChatMessage>>, std::string, std::string,
               std::int32_t, std::int32_t>},
    {43, "delete_message", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(delete_message_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {44, "send_chat_message", Mode::Async, "chat and knowledge",
     " Sends a chat message. The message goes to the chat completions endpoint of the Tolvane "
     "cloud service (a POST to \"/v1/chat/completions\"), to the local language model pipeline, "
     "which needs no server, or to a configured model provider, as `chatProvider` and `useCloud` "
     "of the input select. On success it creates the conversation if it is new, persists the user "
     "message and the assistant message, and returns them.",
     std::span<const Argument>(send_chat_message_args),
     &describe<Fallible<tolvane::chat::SendChatMessageResult>,
               tolvane::chat::SendChatMessageInput>},
    {45, "update_conversation_writing_style", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(update_conversation_writing_style_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
};

}  // namespace

std::span<const CommandLine> chat_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
