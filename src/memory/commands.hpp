#pragma once
// The memory manager's command table: the snapshot, the RAM tier and the
// explicit unload of a service.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::memory {

std::span<const command::Command> command_table();

}  // namespace tolvane::memory
