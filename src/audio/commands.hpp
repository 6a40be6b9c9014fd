#pragma once
// The narration module's command table: the cloud speech command, system
// speech, native playback and the effects.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::audio {

std::span<const command::Command> command_table();

}  // namespace tolvane::audio
