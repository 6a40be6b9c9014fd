// The catalogue line of the chat command whose subsystem is not built yet.

#include "chat/records/send_records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;

// The command takes one record under the single key input, so a new option belongs in
// SendChatMessageInput and leaves this signature as it is.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::chat::SendChatMessageResult>, tolvane::chat::SendChatMessageInput>(
        44, "send_chat_message", Mode::Async, "chat and knowledge",
        " Sends a chat message. The message goes to the chat completions endpoint of the "
        "Tolvane cloud service (a POST to \"/v1/chat/completions\"), to the local language "
        "model pipeline, which needs no server, or to a configured model provider, as "
        "`chatProvider` and `useCloud` of the input select. On success it creates the "
        "conversation if it is new, persists the user message and the assistant message, and "
        "returns them.",
        {"input"}),
};

}  // namespace

// LINES has internal linkage, so other command files can reuse the name; this function is how the
// entry leaves the file.
std::span<const command::Command> chat_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
