#pragma once
// The narration module's command table: the paragraph audio store's commands
// and the narration of one paragraph.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::audio::narration {

std::span<const command::Command> command_table();

}  // namespace tolvane::audio::narration
