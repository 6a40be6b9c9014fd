#pragma once
// Where a spoken message's "zarozav-message:status" events go. The event
// channel ranks above this module, so the set-up hook installs the sender
// that reaches it; until then, and whenever it fails, an event is dropped
// and the message goes on.
//
// Threads: any; installing and sending may race safely.

#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts_speech/message_status.hpp"

namespace tolvane::local_tts::speech {

// Sends one event by name with its JSON payload.
using MessageEventSender = std::function<TextResult<void>(std::string_view name, std::string json)>;

void set_message_event_sender(MessageEventSender sender);

// Sends `status` through the installed sender, dropping any failure.
void send_message_status(const MessageStatus& status);

}  // namespace tolvane::local_tts::speech
