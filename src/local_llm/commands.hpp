#pragma once
// The local model's command table: logit_status, logit_info, logit_delete.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_llm {

std::span<const command::Command> command_table();

}  // namespace tolvane::local_llm
