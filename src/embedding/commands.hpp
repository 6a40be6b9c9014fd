#pragma once
// The embedding engine's command table: probe_status, probe_download.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::embedding {

std::span<const command::Command> command_table();

}  // namespace tolvane::embedding
