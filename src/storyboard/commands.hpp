#pragma once
// The storyboard's interface commands (assets and their versions, Library
// sections, shots and shot items): synchronous, each one store operation,
// answering with its record or with the AppError's display text ("Database
// error: shot x not found", "Not found: Project database not found for 'p'").
// They log nothing and send no events.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::storyboard {

std::span<const command::Command> command_table();

}  // namespace tolvane::storyboard
