#pragma once
// The chat send's events on the event channel ("chat:thinking", "chat:token",
// "rag:sources"), each naming its project and conversation. The events rank
// above this module, so the set-up hook installs the sender that reaches
// them; until then, and whenever it fails, an event is dropped and the send
// goes on (the stored reply is whole).
//
// Threads: any; installing and emitting may race safely.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chat_records/chat_events.hpp"
#include "infra/result.hpp"

namespace tolvane::chat {

// Sends one event by name with its JSON payload.
using ChatEventSender = std::function<TextResult<void>(std::string_view name, std::string json)>;

void set_chat_event_sender(ChatEventSender sender);

// The events of one send.
class SendEvents {
public:
    SendEvents(std::string project_id, std::string conversation_id);

    void thinking() const;
    void token(std::string_view text) const;
    void sources(const std::vector<RagSource>& sources) const;

private:
    std::string m_project_id;
    std::string m_conversation_id;
};

}  // namespace tolvane::chat
