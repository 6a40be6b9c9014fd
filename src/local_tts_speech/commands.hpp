#pragma once
// The zarozav speech commands' table: zarozav_preview, zarozav_generate,
// zarozav_speak_message, zarozav_stop_message.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_tts::speech {

std::span<const command::Command> command_table();

}  // namespace tolvane::local_tts::speech
