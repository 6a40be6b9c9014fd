/*
 * Turns the stages of a chat reply into named JSON events for one process-wide sender. The
 * SendEvents methods add their stored ids to a payload, send serializes it, and the slot behind
 * installed() hands it on.
 */
#include "chat/chat_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::chat {
namespace {

struct NamedEvent {
    std::string_view name;
    std::string json;
};

EmitterSlot<NamedEvent>& installed() {
    static EmitterSlot<NamedEvent> slot;
    return slot;
}

// The payload is serialized before the slot is asked, so that work is done even with no sender
// installed.
template <class Payload>
void send(std::string_view name, const Payload& payload) {
    (void)installed().emit({name, json::to_text(payload)});
}

}  // namespace

void set_chat_event_sender(ChatEventSender sender) {
    // An empty function must not be wrapped: the lambda around it would look installed and throw
    // std::bad_function_call at the first event.
    if (!sender) {
        installed().install({});
        return;
    }
    installed().install([sender = std::move(sender)](const NamedEvent& event) {
        return sender(event.name, event.json);
    });
}

SendEvents::SendEvents(std::string project_id, std::string conversation_id)
    : m_project_id(std::move(project_id)), m_conversation_id(std::move(conversation_id)) {}

void SendEvents::thinking() const {
    send(CHAT_THINKING_EVENT, ChatThinking{m_project_id, m_conversation_id, true});
}

void SendEvents::token(std::string_view text) const {
    send(CHAT_TOKEN_EVENT, ChatToken{m_project_id, m_conversation_id, std::string(text)});
}

void SendEvents::sources(const std::vector<RagSource>& sources) const {
    send(RAG_SOURCES_EVENT, RagSources{m_project_id, m_conversation_id, sources});
}

}  // namespace tolvane::chat
