#pragma once
// The export module's command table: the zip export of project files.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::export_ {

std::span<const command::Command> command_table();

}  // namespace tolvane::export_
