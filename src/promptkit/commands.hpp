#pragma once
// The prompt kit's interface commands: the form table, the lint as the user
// types and the style presets, which never fail, and the eight that open the
// project database for the call and answer with their record or with the
// AppError's display text ("Not found: Project database not found for 'p'").
// Synchronous; they log nothing of their own and send no events.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::promptkit {

std::span<const command::Command> command_table();

}  // namespace tolvane::promptkit
