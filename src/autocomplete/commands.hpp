#pragma once
// The autocomplete's command table: autocomplete_prefix and
// rebuild_autocomplete_for_project.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::autocomplete {

std::span<const command::Command> command_table();

}  // namespace tolvane::autocomplete
