#pragma once
// The figure-count gate's command table: figcount_status,
// figcount_set_enabled and figcount_download_models.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::imagegen::figcount {

std::span<const command::Command> command_table();

}  // namespace tolvane::imagegen::figcount
