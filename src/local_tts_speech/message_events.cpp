/*
 * Keeps one process-wide sender slot and turns each status into JSON for it.
 */
#include "local_tts_speech/message_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::local_tts::speech {
namespace {

EmitterSlot<std::string>& installed() {
    static EmitterSlot<std::string> slot;
    return slot;
}

}  // namespace

void set_message_event_sender(MessageEventSender sender) {
    // An empty sender must clear the slot: wrapped in the lambda below it would look installed and
    // throw std::bad_function_call when called.
    if (!sender) {
        installed().install({});
        return;
    }
    installed().install([sender = std::move(sender)](const std::string& json) {
        return sender(MESSAGE_STATUS_EVENT, json);
    });
}

void send_message_status(const MessageStatus& status) {
    (void)installed().emit(json::to_text(status));
}

}  // namespace tolvane::local_tts::speech
